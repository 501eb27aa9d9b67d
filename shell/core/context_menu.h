// What the page's right-click menu offers: the editing of what is under the pointer, in
// Chinese, and nothing of a browser's (no history, reload, opening or saving what a link or
// an image points to, no emoji or input-method items): the page is the whole program.
#pragma once

#include <vector>

namespace plotloom {

enum class EditAction { Cut, Copy, Paste, SelectAll };

struct ContextMenuItem {
  EditAction action;
  const char* label;
};

// In a text field: cut, copy, paste, select all. Elsewhere: copy where text is selected,
// else nothing (and no menu at all).
std::vector<ContextMenuItem> context_menu_items(bool editable, bool text_selected);

}  // namespace plotloom
