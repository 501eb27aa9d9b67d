// Screenplay elements back into the window's screenplay lines, each written in the form the
// window reads as that kind again: a heading it takes for a scene, speech as 名字（动作）：台词,
// narration as 旁白：…, action bracketed where its text alone would read as something else.
#pragma once

#include <string>
#include <vector>

#include "screenplay_elements.h"

namespace plotloom::exporter {

// Lines separated by line feeds. A parenthetical applies to the speech after it; a cue without
// speech is dropped.
std::string script_text(const std::vector<Element>& elements);

}  // namespace plotloom::exporter
