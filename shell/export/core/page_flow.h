// Pagination of a screenplay: blocks of text lines flowed onto pages of fixed rows. Headings
// and speaker cues stay with what follows them; a long block splits between lines, leaving at
// least two lines on either side where it can. A split speech keeps a row for a note that it
// goes on below its last line, and one for the speaker's name again above the rest.
#pragma once

#include <vector>

namespace plotloom::exporter {

struct FlowBlock {
  int lines = 1;                // laid-out text lines
  int space_before = 0;         // blank rows before it, dropped at the top of a page
  bool keep_with_next = false;  // must share a page with the start of the next block
  bool new_page = false;        // starts a page of its own (an episode)
  bool marks_split = false;     // a speech: rows for the continuation notes when it splits
};

// One stretch of a block on one page.
struct FlowPiece {
  int block = 0;
  int page = 0;        // 0-based
  int row = 0;         // first row on that page
  int first_line = 0;  // first of the block's lines in this stretch
  int lines = 0;
  bool continued = false;  // the row above holds the speaker's name again
  bool goes_on = false;    // the row below holds the note that the speech goes on
};

// Pieces in reading order; `rows_per_page` must be at least 3 (a line and two notes).
std::vector<FlowPiece> flow_pages(const std::vector<FlowBlock>& blocks, int rows_per_page);

}  // namespace plotloom::exporter
