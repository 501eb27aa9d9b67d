#include "page_flow.h"

#include <gtest/gtest.h>

#include <map>

namespace plotloom::exporter {
namespace {

// Checks what every flow must hold: every line placed once, in order, inside its page.
void expect_complete(const std::vector<FlowBlock>& blocks, const std::vector<FlowPiece>& pieces,
                     int rows) {
  int block = 0, line = 0, page = 0, row = 0;
  for (const FlowPiece& piece : pieces) {
    if (piece.block != block) {
      EXPECT_EQ(line, blocks[block].lines) << "block " << block << " incomplete";
      block = piece.block;
      line = 0;
    }
    EXPECT_EQ(piece.first_line, line);
    EXPECT_GT(piece.lines, 0);
    EXPECT_TRUE(piece.page > page || (piece.page == page && piece.row >= row)) << "out of order";
    EXPECT_LE(piece.row + piece.lines + (piece.goes_on ? 1 : 0), rows);
    if (piece.continued) {
      EXPECT_GE(piece.row, 1);
    }
    line += piece.lines;
    page = piece.page;
    row = piece.row + piece.lines;
  }
  EXPECT_EQ(block, static_cast<int>(blocks.size()) - 1);
  EXPECT_EQ(line, blocks.back().lines);
}

TEST(PageFlow, StacksBlocksWithTheirSpaceAndDropsItAtThePageTop) {
  const std::vector<FlowBlock> blocks = {{2, 1}, {3, 1}, {2, 1}, {2, 1}};
  const auto pieces = flow_pages(blocks, 10);
  expect_complete(blocks, pieces, 10);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].row, 0);  // no space above the first line of a page
  EXPECT_EQ(pieces[1].row, 3);
  EXPECT_EQ(pieces[2].row, 7);
  EXPECT_EQ(pieces[3].page, 1);  // one row left: too little for two lines
  EXPECT_EQ(pieces[3].row, 0);
}

TEST(PageFlow, AHeadingMovesWithTheStartOfWhatFollows) {
  // Heading, speaker cue, direction, speech: the chain needs 1 + 1+1 + 1 + 2 rows.
  const std::vector<FlowBlock> blocks = {{7, 0}, {1, 1, true}, {1, 1, true}, {1, 0, true}, {5, 0}};
  const auto pieces = flow_pages(blocks, 10);
  expect_complete(blocks, pieces, 10);
  EXPECT_EQ(pieces[1].page, 1);
  EXPECT_EQ(pieces[1].row, 0);
}

TEST(PageFlow, ALongBlockSplitsKeepingTwoLinesOnEachSide) {
  struct {
    int used, lines, first_page_lines;
  } cases[] = {
      {5, 9, 5},  // 5 rows left (after 1 space): 5 here, 4 over
      {5, 6, 4},  // 5 would leave 1 over: 4 here, 2 over
      {9, 9, 0},  // only 1 row left: all over
      {0, 25, 10},
  };
  for (const auto& c : cases) {
    std::vector<FlowBlock> blocks;
    if (c.used > 0) blocks.push_back({c.used - 1, 0});
    blocks.push_back({c.lines, c.used > 0 ? 1 : 0});
    const auto pieces = flow_pages(blocks, 10);
    expect_complete(blocks, pieces, 10);
    std::map<int, int> lines_on_page;
    for (const FlowPiece& piece : pieces)
      if (piece.block == static_cast<int>(blocks.size()) - 1)
        lines_on_page[piece.page] += piece.lines;
    EXPECT_EQ(lines_on_page[0], c.first_page_lines) << c.used << "/" << c.lines;
  }
}

TEST(PageFlow, ASplitSpeechKeepsRowsForItsContinuationNotes) {
  FlowBlock speech{9, 1};
  speech.marks_split = true;
  const std::vector<FlowBlock> blocks = {{4, 0}, speech};
  const auto pieces = flow_pages(blocks, 10);
  expect_complete(blocks, pieces, 10);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1].row, 5);
  EXPECT_EQ(pieces[1].lines, 4) << "row 9 is left for the note";
  EXPECT_TRUE(pieces[1].goes_on);
  EXPECT_FALSE(pieces[1].continued);
  EXPECT_EQ(pieces[2].page, 1);
  EXPECT_EQ(pieces[2].row, 1) << "row 0 is left for the speaker's name";
  EXPECT_TRUE(pieces[2].continued);
  EXPECT_FALSE(pieces[2].goes_on);

  // Longer than a page: every page but the last goes on, every one but the first continues.
  FlowBlock long_speech{20, 0};
  long_speech.marks_split = true;
  const auto long_pieces = flow_pages({long_speech}, 4);
  expect_complete({long_speech}, long_pieces, 4);
  for (std::size_t i = 0; i < long_pieces.size(); ++i) {
    EXPECT_EQ(long_pieces[i].continued, i > 0) << i;
    EXPECT_EQ(long_pieces[i].goes_on, i + 1 < long_pieces.size()) << i;
  }
}

TEST(PageFlow, AnEpisodeStartsANewPageUnlessThePageIsEmpty) {
  const std::vector<FlowBlock> blocks = {{1, 0, false, true}, {2, 1}, {1, 0, false, true}, {1, 1}};
  const auto pieces = flow_pages(blocks, 40);
  expect_complete(blocks, pieces, 40);
  EXPECT_EQ(pieces[0].page, 0);
  EXPECT_EQ(pieces[2].page, 1);
  EXPECT_EQ(pieces[2].row, 0);
  EXPECT_EQ(pieces[3].page, 1);
}

}  // namespace
}  // namespace plotloom::exporter
