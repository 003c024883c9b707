#include "PictureRegistry.h"

#include <algorithm>

namespace {

// A function-local list: groups in other files register during static initialisation, in any order.
std::vector<const PictureGroup*>& registeredGroups()
{
    static std::vector<const PictureGroup*> groups;
    return groups;
}

} // namespace

PictureGroup::PictureGroup(QString name, std::vector<Picture> pictures)
    : m_name(std::move(name))
    , m_pictures(std::move(pictures))
{
    registeredGroups().push_back(this);
}

std::vector<const PictureGroup*> PictureGroup::all()
{
    std::vector<const PictureGroup*> groups = registeredGroups();
    std::sort(groups.begin(), groups.end(),
        [](const PictureGroup* left, const PictureGroup* right) { return left->name() < right->name(); });
    return groups;
}
