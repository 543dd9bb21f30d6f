// style_book_test.cpp -- the style book gives every set of properties a number that writes back
// exactly those properties, in memory or past its budget in its temporary file, numbers as an
// unbounded book would while the budget lasts, and stops growing when few layouts come again.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/word/style_book.h"

namespace {

using sprintrender::StyleBook;

// Properties as long as a layout's, different for each seed.
std::string Properties(int seed) {
  return "<layout " + std::to_string(seed) + std::string(200 + static_cast<size_t>(seed % 50), '.') + "/>";
}

// The properties of every number, as the book writes them, in the order it writes them.
std::vector<std::string> Written(StyleBook& book) {
  std::vector<std::string> written;
  const int error = book.ForEach([&](size_t number, std::string_view properties) {
    EXPECT_EQ(number, written.size() + 1);
    written.emplace_back(properties);
  });
  EXPECT_EQ(error, 0);
  return written;
}

// Each number given writes back the properties it was given for, whatever the budget: a book
// that holds them all, one past its budget after a few, and one that spills from the first.
TEST(StyleBookTest, EveryNumberWritesItsOwnProperties) {
  // A sequence a document might give: new layouts, some met again soon after, some long after.
  std::mt19937 random(29);
  std::vector<int> seeds;
  for (int i = 0; i < 3000; ++i) {
    const int choice = static_cast<int>(random() % 10);
    const int latest = seeds.empty() ? 0 : seeds.back();
    seeds.push_back(choice < 6 ? i + 1000 : choice < 8 ? latest : static_cast<int>(random() % 40) + 1000);
  }
  for (size_t budget : {size_t{64} << 20, size_t{4000}, size_t{0}}) {
    SCOPED_TRACE(budget);
    StyleBook book(budget);
    std::vector<size_t> numbers;
    for (int seed : seeds) numbers.push_back(book.Number(Properties(seed)));
    const std::vector<std::string> written = Written(book);
    ASSERT_EQ(written.size(), book.size());
    for (size_t i = 0; i < seeds.size(); ++i) {
      ASSERT_GE(numbers[i], 1u);
      ASSERT_LE(numbers[i], written.size());
      ASSERT_EQ(written[numbers[i] - 1], Properties(seeds[i])) << "paragraph " << i;
    }
  }
}

// While the budget lasts the numbers are an unbounded book's (a style per distinct set, in the
// order first met), and they go on so past it; the styles kept and the latest spilled are still
// shared, and one spilled long ago, met again, is a new style of the same properties.
TEST(StyleBookTest, SharesKeptAndLatestStylesPastTheBudget) {
  constexpr int kDistinct = 100;
  StyleBook book(10 * (Properties(0).size() + 200));  // room for ten or more of them, with their nodes
  for (int seed = 0; seed < kDistinct; ++seed) ASSERT_EQ(book.Number(Properties(seed)), size_t(seed) + 1);
  EXPECT_EQ(book.Number(Properties(0)), 1u);  // kept
  EXPECT_EQ(book.Number(Properties(9)), 10u);
  EXPECT_EQ(book.Number(Properties(kDistinct - 1)), size_t{kDistinct});  // spilled just now
  EXPECT_EQ(book.Number(Properties(50)), size_t{kDistinct} + 1);         // spilled long ago
  // Two layouts by turns, past the budget, make two styles, not one a paragraph.
  for (int i = 0; i < 100; ++i) book.Number(Properties(6000 + i % 2));
  EXPECT_EQ(book.size(), size_t{kDistinct} + 3);
  const std::vector<std::string> written = Written(book);
  ASSERT_EQ(written.size(), book.size());
  EXPECT_EQ(written[0], Properties(0));
  EXPECT_EQ(written[kDistinct], Properties(50));
  EXPECT_EQ(written.back(), Properties(6001));
}

}  // namespace
