#pragma once

#include <QString>

#include <array>
#include <optional>

// How a browser pane presents its entries; the list/grid picker offers the cases in this order.
enum class ViewMode { list, grid };

inline constexpr std::array<ViewMode, 2> allViewModes { ViewMode::list, ViewMode::grid };

QString rawValue(ViewMode mode);
std::optional<ViewMode> viewModeFromRaw(const QString& raw);
