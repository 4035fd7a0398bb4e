#pragma once

// The ranking record and the layouts of the program's in-memory queues.

#include "records/layout.h"
#include "records/queue.h"
#include "records/spilled_list.h"

// Ranking file record (the best results in short form).
#define BURS_RAP_FIELDS(X) \
  X(OGRNO, Pic, 11)        \
  X(OGRAD, Text, 20)       \
  X(OGRSOYAD, Text, 20)    \
  X(TOPLAM, I32, 0)        \
  X(RPTKOD, Text, 81)

// Key of the ranking file: by first name, equal names in order of addition.
#define BURS_RAP_KEYS(K, P) K(ADKEY, Duplicates, P(OGRAD, Collated, Ascending))

// Entry of the result queues SONUCQUE and SONUC1QUE.
#define BURS_SONUCQUE_FIELDS(X) \
  X(OGRNO, Pic, 11)             \
  X(OGRADI, Text, 15)           \
  X(OGRSOY, Text, 20)           \
  X(TOPLAM, Pic, 4)             \
  X(RPTKOD, Text, 81)

// Entry of the directory queue. The name is not cut: on this platform
// directory items keep their full names.
#define BURS_FIL_FIELDS(X) \
  X(NAME, Text, 255)       \
  X(DATE, Date, 0)         \
  X(TIME, I32, 0)          \
  X(SIZE, I32, 0)          \
  X(ATTRIB, U8, 0)         \
  X(STAT, Text, 3)         \
  X(SIR_NUM, I32, 0)

// Entry of the evaluation window's list: one per applicant read.
#define BURS_KONQUE_FIELDS(X) \
  X(OGRNO, Text, 11)          \
  X(OGRADI, Text, 20)         \
  X(OGRSOY, Text, 20)         \
  X(AYERLESIM, Text, 1)       \
  X(KALYER, Text, 1)          \
  X(ANNEBABA, Text, 2)        \
  X(AENGEL, Text, 1)          \
  X(BABAEGT, Text, 2)         \
  X(BABAMESLEK, Text, 2)      \
  X(ANNEEGT, Text, 2)         \
  X(ANNEMESLEK, Text, 2)      \
  X(EV, Text, 1)              \
  X(SOSGUV, Text, 2)          \
  X(KARDES, Text, 2)          \
  X(K1MED, Text, 2)           \
  X(K2MED, Text, 2)           \
  X(K3MED, Text, 2)           \
  X(K4MED, Text, 2)           \
  X(K5MED, Text, 2)           \
  X(K6MED, Text, 2)           \
  X(GELIR, Text, 2)           \
  X(GEL3, Text, 1)            \
  X(GEL4, Text, 1)            \
  X(PARA1, Text, 1)           \
  X(PARA2, Text, 1)           \
  X(PARA3, Text, 1)           \
  X(PARA4, Text, 1)           \
  X(PARA7, Text, 1)           \
  X(PARA8, Text, 1)           \
  X(PARA9, Text, 1)           \
  X(PARA10, Text, 1)          \
  X(TOPLAM, Text, 3)

namespace burs {

BURS_DECLARE_RECORD(RAP, BURS_RAP_FIELDS, BURS_RAP_KEYS);
BURS_DECLARE_RECORD(SONUCQUE_ENTRY, BURS_SONUCQUE_FIELDS);
BURS_DECLARE_RECORD(FIL, BURS_FIL_FIELDS);
BURS_DECLARE_RECORD(KONQUE_ENTRY, BURS_KONQUE_FIELDS);

// FIL:ATTRIB bits.
constexpr std::uint8_t kAttribReadOnly = 1;
constexpr std::uint8_t kAttribDirectory = 16;
constexpr std::uint8_t kAttribArchive = 32;

using SonucQueue = Queue<SONUCQUE_ENTRY>;
using FileQueue = Queue<FIL>;
using KonQueue = SpilledList<KONQUE_ENTRY>;

// The unit text: unit name without trailing spaces, one space, department
// name without trailing spaces (cut at 81 by the field it goes into).
std::string unit_text(std::string_view unit, std::string_view department);

}  // namespace burs
