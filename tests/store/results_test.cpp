#include "store/results.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "records/cp1254.h"
#include "store/environment.h"
#include "store/memory_results.h"
#include "store/result_file.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

using test::TempDirTest;

SON result(long long no, int total, std::string_view name = "AHMET") {
  SON s;
  s.OGRNO.set_number(no);
  s.OGRADI = burs::from_utf8(name);
  s.TOPLAM = total;
  return s;
}

// "number:total" of each result handed on, in the order of `key`.
std::string listed(Results& r, int key, const SON& from = SON()) {
  std::string out;
  const Status s = r.for_each(key, from, [&](const SON& each) {
    out += std::to_string(each.OGRNO.number()) + ":" + std::to_string(each.TOPLAM) + " ";
    return true;
  });
  EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
  return out;
}
// "KIND number" of each journal entry of `number` (all when empty).
std::string entries(Results& r, std::string_view number = {}) {
  std::string out;
  EXPECT_TRUE(r.journal(number, [&](const JournalEntry& e) { out += e.kind + " " + e.number + "; "; }));
  return out;
}

// Each place results are kept, as the suite below makes it: the results
// the test works on, and a second writer over the same results (another
// clerk), where the place allows one.
struct LocalFile {
  static std::unique_ptr<Results> make(Environment env = {}) {
    auto f = std::make_unique<ResultFile>(std::move(env));
    EXPECT_TRUE(f->create());
    EXPECT_TRUE(f->open());
    return f;
  }
  // The file takes one writer: a second one is refused while the first
  // holds it, so nobody can change a result between another's read and
  // write (the refusal is checked below).
  static std::unique_ptr<Results> second_writer(Results&) { return nullptr; }
};

struct InMemory {
  static std::unique_ptr<Results> make(Environment env = {}) {
    return std::make_unique<InMemoryResults>(std::make_shared<InMemoryResults::Held>(), std::move(env));
  }
  static std::unique_ptr<Results> second_writer(Results& first) {
    return std::make_unique<InMemoryResults>(static_cast<InMemoryResults&>(first).held());
  }
};

template <class Place>
class ResultsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    results_ = Place::make();
    ASSERT_TRUE(results_->is_open());
  }
  void TearDown() override {
    results_->close();
    TempDirTest::TearDown();
  }
  SON stored(long long no) {
    SON r;
    EXPECT_TRUE(results_->look_up(result(no, 0).OGRNO.view(), r));
    return r;
  }
  std::unique_ptr<Results> results_;
};

using Places = ::testing::Types<LocalFile, InMemory>;
TYPED_TEST_SUITE(ResultsTest, Places);

TYPED_TEST(ResultsTest, AddCorrectRemoveAndLookUpByNumber) {
  Results& results = *this->results_;
  ASSERT_TRUE(results.add(result(1, 10)));
  ASSERT_TRUE(results.add(result(2, 20)));
  EXPECT_TRUE(results.add(result(2, 99)).is(Code::DuplicateKey));

  SON r = result(0, 0, "BOŞ");
  ASSERT_TRUE(results.look_up("00000000002", r));
  EXPECT_EQ(r.TOPLAM, 20);
  SON missing = result(7, 70);
  EXPECT_TRUE(results.look_up("00000000009", missing).is(Code::RecordNotFound));
  EXPECT_EQ(missing.OGRNO.number(), 7) << "left as it was";

  // A correction may give the result another number.
  ASSERT_TRUE(results.correct(r, result(3, 30, "AYŞE")));
  EXPECT_EQ(listed(results, NOKEY), "1:10 3:30 ");
  ASSERT_TRUE(results.look_up("00000000003", r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "AYŞE");

  ASSERT_TRUE(results.remove("00000000001"));
  EXPECT_EQ(listed(results, NOKEY), "3:30 ");
  for (const Status& s : {results.correct("00000000001", result(1, 1)), results.remove("00000000001"),
                          results.correct(result(1, 10), result(1, 1)), results.remove(result(1, 10))})
    EXPECT_TRUE(s.is(Code::RecordNotFound)) << s.text();
  EXPECT_EQ(listed(results, NOKEY), "3:30 ");
  long long n = -1;
  ASSERT_TRUE(results.count(n));
  EXPECT_EQ(n, 1);
  // Each change left its entry, the renumbering one under the new number
  // that leads the history of 3 back to 2.
  EXPECT_EQ(entries(results), "EKLE 1; EKLE 2; DÜZELT 2; NUMARA DEĞİŞİMİ 3; SİL 1; ");
  EXPECT_EQ(entries(results, "3"), "EKLE 2; DÜZELT 2; NUMARA DEĞİŞİMİ 3; ");
  ChainState chain;
  ASSERT_TRUE(results.check_journal(chain));
  EXPECT_TRUE(chain.sound());
  EXPECT_EQ(chain.entries, 5);
}

TYPED_TEST(ResultsTest, ForEachGoesInTheKeysOrderFromAStartAndStopsWhenAsked) {
  Results& results = *this->results_;
  for (const auto& [no, total] : std::vector<std::pair<int, int>>{{1, 50}, {2, 90}, {3, 70}, {4, 90}})
    ASSERT_TRUE(results.add(result(no, total)));
  SON from;
  from.TOPLAM = 9999;  // the total key runs from the highest down
  EXPECT_EQ(listed(results, NOTKEY, from), "2:90 4:90 3:70 1:50 ");
  from.TOPLAM = 70;
  EXPECT_EQ(listed(results, NOTKEY, from), "3:70 1:50 ");

  static const FieldSet number_only(SON::layout(), {"OGRNO"});
  for (const auto reading : {Results::Reading::OneByOne, Results::Reading::Gathered}) {
    std::vector<long long> seen;
    SON blank;
    blank.TOPLAM = -1;  // not read: every result hands it on as it was
    const Status s = results.for_each(
        NOKEY, blank, number_only,
        [&](const SON& each) {
          EXPECT_EQ(each.TOPLAM, -1);
          seen.push_back(each.OGRNO.number());
          return seen.size() < 3;
        },
        reading);
    EXPECT_TRUE(s) << s.text();
    EXPECT_EQ(seen, (std::vector<long long>{1, 2, 3}));
  }
}

// The evaluation's batches: each keeps its adds and one entry for them, or,
// when it ends in failure, none of them.
TYPED_TEST(ResultsTest, ABatchKeepsItsAddsWithOneEntry) {
  Results& results = *this->results_;
  ASSERT_TRUE(results.begin_batch());
  EXPECT_TRUE(results.in_batch());
  for (const int no : {7, 3, 5}) ASSERT_TRUE(results.add_evaluated(result(no, no * 10)));
  EXPECT_TRUE(results.add_evaluated(result(3, 1)).is(Code::DuplicateKey));
  long long undone = -1;
  ASSERT_TRUE(results.end_batch(undone));
  EXPECT_EQ(undone, 0);
  EXPECT_FALSE(results.in_batch());
  results.run_started();
  ASSERT_TRUE(results.record_run(3, 1, 0));
  std::vector<std::string> contents;
  ASSERT_TRUE(results.journal({}, [&](const JournalEntry& e) { contents.push_back(e.kind + ": " + e.content); }));
  ASSERT_EQ(contents.size(), 2u);
  EXPECT_EQ(contents[0], "DEĞERLENDİRME KAYDI: kaydedilen 3; numaralar 3 ile 7 arası");
  EXPECT_NE(contents[1].find("; kaydedilen 3; önceden kayıtlı 1; kaydedilemeyen 0"), std::string::npos) << contents[1];
  EXPECT_EQ(listed(results, NOKEY), "3:30 5:50 7:70 ");
}

// A result the evaluation run added is told from one stored before it.
TYPED_TEST(ResultsTest, ALookUpSaysWhetherTheRunAddedTheResult) {
  Results& results = *this->results_;
  ASSERT_TRUE(results.add(result(5, 50)));
  results.run_started();
  ASSERT_TRUE(results.begin_batch());
  ASSERT_TRUE(results.add_evaluated(result(3, 30)));
  long long undone = -1;
  ASSERT_TRUE(results.end_batch(undone));
  for (const auto& [no, added] : std::vector<std::pair<long long, bool>>{{5, false}, {3, true}}) {
    SON r;
    bool added_in_run = !added;
    ASSERT_TRUE(results.look_up(result(no, 0).OGRNO.view(), r, added_in_run));
    EXPECT_EQ(added_in_run, added) << no;
  }
}

// The journal's times come from the clock the results are given.
TYPED_TEST(ResultsTest, TheJournalTakesItsTimeFromTheClockGiven) {
  constexpr std::time_t kMoment = 1798000000;
  this->results_->close();
  this->results_ = TypeParam::make(Environment{.clock = [] { return kMoment; }});
  Results& results = *this->results_;
  results.run_started();
  ASSERT_TRUE(results.add(result(1, 10)));
  ASSERT_TRUE(results.record_run(1, 0, 0));
  const std::string at = local_time_text(kMoment);
  std::vector<JournalEntry> got;
  ASSERT_TRUE(results.journal({}, [&](const JournalEntry& e) { got.push_back(e); }));
  ASSERT_EQ(got.size(), 2u);
  for (const JournalEntry& e : got) EXPECT_EQ(e.time, at) << e.kind;
  EXPECT_TRUE(got[1].content.starts_with("başladı " + at + "; bitti " + at + ";")) << got[1].content;
}

// DÜZELT and SİL write back the result as it was read: one changed since
// (here by a change between the read and the write) is refused, naming what
// changed, and stays as the other change left it.
TYPED_TEST(ResultsTest, ACorrectionOrRemovalOfAResultChangedSinceItWasReadIsRefused) {
  Results& results = *this->results_;
  ASSERT_TRUE(results.add(result(1, 10, "AHMET")));
  const SON as_read = this->stored(1);
  ASSERT_TRUE(results.correct(as_read, result(1, 15, "AHMET")));  // another change, after the read
  const std::string before = entries(results);

  for (const Status& s :
       {results.correct(as_read, result(1, 99, "MEHMET"), "itiraz"), results.remove(as_read, "mükerrer")}) {
    EXPECT_TRUE(s.is(Code::Changed)) << s.text();
    EXPECT_EQ(s.text(),
              "Sonuç siz okuduktan sonra değiştirildi: TOPLAM: 10 → 15 (Öğrenci No 00000000001); sonucu yeniden "
              "okuyup değişikliği yeniden yapın");
  }
  EXPECT_EQ(this->stored(1).TOPLAM, 15);
  EXPECT_EQ(entries(results), before) << "a refused change leaves no entry";
  // Read again, the change goes through.
  EXPECT_TRUE(results.correct(this->stored(1), result(1, 20)));
  EXPECT_TRUE(results.remove(this->stored(1)));
}

// Two clerks on the same results: the second's change between the first's
// read and write is not lost. The local file takes one writer at a time: a
// second is refused while the first holds the file.
TYPED_TEST(ResultsTest, ASecondWritersChangeBetweenReadAndWriteIsNotLost) {
  Results& results = *this->results_;
  ASSERT_TRUE(results.add(result(1, 10)));
  ASSERT_TRUE(results.add(result(2, 20)));
  std::unique_ptr<Results> other = TypeParam::second_writer(results);
  if (!other) {
    ResultFile second;
    second.set_name(results.where());
    EXPECT_TRUE(second.open().is(Code::InUse));
    return;
  }
  const SON first_read = this->stored(1);
  SON second_read;
  ASSERT_TRUE(other->look_up(first_read.OGRNO.view(), second_read));
  SON raised = second_read;
  raised.TOPLAM = 30;
  ASSERT_TRUE(other->correct(second_read, raised, "itiraz"));

  SON mine = first_read;
  mine.TOPLAM = 12;
  EXPECT_TRUE(results.correct(first_read, mine).is(Code::Changed));
  EXPECT_TRUE(results.remove(first_read).is(Code::Changed));
  EXPECT_EQ(this->stored(1).TOPLAM, 30) << "the second clerk's change stands";
  // What one removes, the other no longer finds.
  ASSERT_TRUE(other->remove(this->stored(2), "mükerrer"));
  EXPECT_TRUE(results.correct(result(2, 20), result(2, 25)).is(Code::RecordNotFound));
  EXPECT_EQ(listed(results, NOKEY), "1:30 ");
}

class ResultFileTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(results.create());
    ASSERT_TRUE(results.open());
  }
  ResultFile results;
};

TEST_F(ResultFileTest, TwoCanBeOpenAtOnce) {
  ASSERT_TRUE(results.add(result(1, 10)));
  ASSERT_TRUE(results.commit());
  ResultFile copy;
  copy.set_name("Onceki.tps");
  ASSERT_TRUE(copy.create());
  ASSERT_TRUE(copy.open());
  ASSERT_TRUE(copy.add(result(5, 50)));
  ResultFile reader;
  ASSERT_TRUE(reader.open_for_reading());  // "Sonuc.tps" beside its writer

  std::string both;
  const Status s = results.for_each(NOKEY, SON(), [&](const SON& each) {
    both += std::to_string(each.OGRNO.number()) + "/" + listed(copy, NOKEY) + listed(reader, NOKEY);
    return true;
  });
  EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
  EXPECT_EQ(both, "1/5:50 1:10 ");
  EXPECT_TRUE(reader.add(result(9, 9)).is(Code::Io)) << "a reader writes nothing";
}

}  // namespace
}  // namespace burs::store
