#include "page_flow.h"

#include <algorithm>

namespace plotloom::exporter {
namespace {

constexpr int kMinLinesOnASide = 2;

// Rows from the start of `first` down to the first lines of the block that ends its
// keep-with-next chain, counting the blank rows between them.
int rows_to_keep_together(const std::vector<FlowBlock>& blocks, std::size_t first) {
  int rows = blocks[first].lines;
  std::size_t i = first;
  while (blocks[i].keep_with_next && i + 1 < blocks.size() && !blocks[i + 1].new_page) {
    ++i;
    const bool last = !blocks[i].keep_with_next || i + 1 == blocks.size();
    rows += blocks[i].space_before +
            (last ? std::min(blocks[i].lines, kMinLinesOnASide) : blocks[i].lines);
  }
  return rows;
}

}  // namespace

std::vector<FlowPiece> flow_pages(const std::vector<FlowBlock>& blocks, int rows_per_page) {
  std::vector<FlowPiece> pieces;
  int page = 0;
  int row = 0;
  bool page_used = false;
  const auto next_page = [&] {
    ++page;
    row = 0;
    page_used = false;
  };
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const FlowBlock& block = blocks[b];
    if (block.new_page && page_used) next_page();
    int gap = row == 0 ? 0 : block.space_before;
    const bool chain_starts = block.keep_with_next && (b == 0 || !blocks[b - 1].keep_with_next);
    if (row > 0 && chain_starts && row + gap + rows_to_keep_together(blocks, b) > rows_per_page) {
      next_page();
      gap = 0;
    }
    row += gap;
    int line = 0;
    while (line < block.lines) {
      // A page holding nothing of this block's own yet must take at least a line.
      const bool fresh = !page_used;
      const int room = rows_per_page - row;
      const int left = block.lines - line;
      int take = std::min(room, left);
      if (take < left) {
        if (block.marks_split) take = std::min(room - 1, left);
        if (!fresh) {
          // Split only where both sides keep two lines; else move the rest to the next page.
          if (left - take < kMinLinesOnASide) take = left - kMinLinesOnASide;
          if (take < kMinLinesOnASide || (line == 0 && block.keep_with_next)) take = 0;
        }
        if (fresh) take = std::max(take, 1);
      }
      if (take > 0) {
        const bool goes_on = block.marks_split && line + take < block.lines;
        pieces.push_back(
            {static_cast<int>(b), page, row, line, take, block.marks_split && line > 0, goes_on});
        line += take;
        row += take;
        page_used = true;
      }
      if (line < block.lines) {
        next_page();
        if (block.marks_split && line > 0) row = 1;
      }
    }
  }
  return pieces;
}

}  // namespace plotloom::exporter
