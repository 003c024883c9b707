#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

// One crumb of a browser pane's path bar: the text shown and the folder it opens. Every crumb built
// gets a new id, so two crumbs built for the same folder at different times are different values.
struct PathComponent {
    QUuid id;
    QString name;
    QString path;

    bool operator==(const PathComponent&) const = default;
};

inline size_t qHash(const PathComponent& component, size_t seed = 0)
{
    return qHashMulti(seed, component.id, component.name, component.path);
}
