#pragma once

// What a drop target proposes for a drag hovering over it.
enum class DropOperation {
    copy, // upload the dragged local files
    move, // move the browser's own dragged entries
    forbidden,
};
