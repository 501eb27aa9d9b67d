// A screenplay's lines as the elements screenplay formats share (Fountain, Final Draft): scene
// headings, action, a character's cue with its parenthetical and dialogue, and transitions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screenplay.h"

namespace plotloom::exporter {

enum class ElementKind { SceneHeading, Action, Character, Parenthetical, Dialogue, Transition };

struct Element {
  ElementKind kind;
  std::string text;         // for a cue the name alone
  bool voice_over = false;  // a cue spoken off screen: narration's
};

// Every element of one episode's screenplay text in order, blank lines left out. A line of
// action written as a transition is one (CUT TO:, FADE OUT.: capitals ending in TO: or one of
// the fixed endings), since every screenplay reader takes it as one.
std::vector<Element> screenplay_elements(const std::string& text);

// Whether action text reads as a transition by the screenplay convention.
bool reads_as_transition(const std::string& text);

// The transitions screenplay readers know by their words alone: FADE OUT. and the like.
bool fixed_transition(std::string_view text);

}  // namespace plotloom::exporter
