/*
 * Adds only a clicked signal to RoundedPanel and leaves its painting unchanged.
 */
#include "SidebarItem.h"

SidebarItem::SidebarItem(QWidget* parent)
    : RoundedPanel(parent)
{
}
