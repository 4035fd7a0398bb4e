#include "lookup/result_load.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>
#include <string>
#include <vector>

#include "lookup/result_loader.h"
#include "support/recorder.h"
#include "support/result_file.h"

namespace burs::lookup {
namespace {

// A list with room for `room` entries and not one more: it lives in a buffer
// of its own, and the allocation that would make it larger fails as one does
// when memory has run out (std::bad_alloc, the list left as it was).
class BoundedList {
 public:
  explicit BoundedList(std::size_t room)
      : buffer_(std::make_unique<std::max_align_t[]>(room * sizeof(SONUCQUE_ENTRY) / sizeof(std::max_align_t) + 1)),
        arena_(buffer_.get(), room * sizeof(SONUCQUE_ENTRY), std::pmr::null_memory_resource()),
        entries_(&arena_) {
    entries_.reserve(room);
  }
  void take(const SON& son) {
    SONUCQUE_ENTRY e;
    form_queue_entry(son, e);
    entries_.push_back(e);
  }
  std::vector<std::string> numbers() const {
    std::vector<std::string> out;
    for (const SONUCQUE_ENTRY& e : entries_) out.emplace_back(e.OGRNO.view());
    return out;
  }

 private:
  std::unique_ptr<std::max_align_t[]> buffer_;
  std::pmr::monotonic_buffer_resource arena_;
  std::pmr::vector<SONUCQUE_ENTRY> entries_;
};

class ResultLoadTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    for (int n = 1; n <= 5; ++n) add(n, "Ayşe", "Çelik", 100 + n);
  }
  ResultLoad load_into(BoundedList& list) {
    ResultLoad load;
    load.key = store::NOKEY;
    load.fields = &fields_;
    load.take = [&list](const SON& son) { list.take(son); };
    load.step = [this] { ++steps; };
    return load;
  }
  ui::Recorder ui;
  int steps = 0;

 private:
  store::FieldSet fields_{SON::layout(), {"OGRNO", "OGRADI", "OGRSOY", "TOPLAM", "BIRADI", "BOLADI"}};
};

// Five results, room for two: each result the list has no room for goes to
// the stop prompt; going on passes it over, ending ends the load there. The
// counter counts what the list took, or every result read, as the load says.
TEST_F(ResultLoadTest, AListWithoutRoomGoesToTheStopPromptForEachResultItCannotTake) {
  using Counted = ResultLoad::Counted;
  struct Case {
    const char* name;
    Counted counted;
    ui::StopAnswer answer;
    std::int64_t counter;
    std::size_t stops;
    int steps;
  };
  for (const Case& c : {
           Case{"taken, going on", Counted::Taken, ui::StopAnswer::GoOn, 2, 3, 2},
           Case{"taken, ended", Counted::Taken, ui::StopAnswer::End, 2, 1, 2},
           Case{"read, going on", Counted::Read, ui::StopAnswer::GoOn, 5, 3, 5},
           Case{"read, ended", Counted::Read, ui::StopAnswer::End, 3, 1, 3},
       }) {
    SCOPED_TRACE(c.name);
    ui.events.clear();
    ui.stop_answers = {c.answer, c.answer, c.answer};
    p.end_requested = false;
    steps = 0;
    BoundedList list(2);
    ResultLoad load = load_into(list);
    load.counted = c.counted;
    Status read = Status::error(Code::Io, "not set");

    const bool went_on = run_result_load(p.SONUC, p.GLO.I, p.end_requested, ui, load, read);

    const bool ended = c.answer == ui::StopAnswer::End;
    EXPECT_EQ(went_on, !ended);
    EXPECT_EQ(p.end_requested, ended);
    EXPECT_EQ(p.GLO.I, c.counter);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(ui.stops(), std::vector<std::string>(c.stops, std::string(kListFullText)));
    EXPECT_EQ(list.numbers(), (std::vector<std::string>{"00000000001", "00000000002"}));
    EXPECT_TRUE(ui.messages().empty());
    // Ended, nothing is said of the read, nor handed back.
    EXPECT_EQ(read.is_ok(), !ended) << read.text();
  }
}

// A load that leaves memory that runs out to the job lets it go on up.
TEST_F(ResultLoadTest, MemoryLeftToTheJobGoesOnUp) {
  BoundedList list(2);
  ResultLoad load = load_into(list);
  load.when_full = ResultLoad::WhenFull::Unhandled;
  Status read;
  EXPECT_THROW(run_result_load(p.SONUC, p.GLO.I, p.end_requested, ui, load, read), std::bad_alloc);
  EXPECT_EQ(p.GLO.I, 2);
  EXPECT_TRUE(ui.stops().empty());
}

}  // namespace
}  // namespace burs::lookup
