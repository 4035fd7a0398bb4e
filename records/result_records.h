#pragma once

// The applicant record BRS and the result record SON.

#include "records/layout.h"

// Applicant record: one row of the applicant table, fields bound by name to
// its columns.
#define BURS_BRS_FIELDS(X) \
  X(OGRNO, Pic, 11)        \
  X(OGRADI, CStr, 20)      \
  X(OGRSOY, CStr, 20)      \
  X(DOGYERAD, CStr, 14)    \
  X(DOGTAR, CStr, 10)      \
  X(BIRADI, CStr, 40)      \
  X(BOLADI, CStr, 40)      \
  X(MEMADR, CStr, 120)     \
  X(MEMTLF, CStr, 14)      \
  X(SRDADR, CStr, 120)     \
  X(SRDTLF, CStr, 14)      \
  X(ANNEBABA, Text, 2)     \
  X(BABAEGT, Text, 2)      \
  X(BABAMESLEK, Text, 2)   \
  X(ANNEEGT, Text, 2)      \
  X(ANNEMESLEK, Text, 2)   \
  X(SOSGUV, Text, 2)       \
  X(KARDES, Text, 2)       \
  X(K1AD, CStr, 20)        \
  X(K1YAS, Text, 2)        \
  X(K1EGT, Text, 2)        \
  X(K1IS, Text, 15)        \
  X(K1MED, Text, 2)        \
  X(K2AD, CStr, 20)        \
  X(K2YAS, Text, 2)        \
  X(K2EGT, Text, 2)        \
  X(K2IS, Text, 15)        \
  X(K2MED, Text, 2)        \
  X(K3AD, CStr, 20)        \
  X(K3YAS, Text, 2)        \
  X(K3EGT, Text, 2)        \
  X(K3IS, Text, 15)        \
  X(K3MED, Text, 2)        \
  X(K4AD, CStr, 20)        \
  X(K4YAS, Text, 2)        \
  X(K4EGT, Text, 2)        \
  X(K4IS, Text, 15)        \
  X(K4MED, Text, 2)        \
  X(K5AD, CStr, 20)        \
  X(K5YAS, Text, 2)        \
  X(K5EGT, Text, 2)        \
  X(K5IS, Text, 15)        \
  X(K5MED, Text, 2)        \
  X(K6AD, CStr, 20)        \
  X(K6YAS, Text, 2)        \
  X(K6EGT, Text, 2)        \
  X(K6IS, Text, 15)        \
  X(K6MED, Text, 2)        \
  X(GELIR, Text, 2)        \
  X(GEL1, Text, 1)         \
  X(GEL2, Text, 1)         \
  X(GEL3, Text, 1)         \
  X(GEL4, Text, 1)         \
  X(GEL5, Text, 1)         \
  X(GEL6, Text, 1)         \
  X(GID1, Text, 1)         \
  X(GID2, Text, 1)         \
  X(GID3, Text, 1)         \
  X(GID4, Text, 1)         \
  X(DGID, Text, 2)         \
  X(AYLIK, Text, 2)        \
  X(PARA1, Text, 1)        \
  X(PARA2, Text, 1)        \
  X(PARA3, Text, 1)        \
  X(PARA4, Text, 1)        \
  X(PARA5, Text, 1)        \
  X(PARA6, Text, 1)        \
  X(PARA7, Text, 1)        \
  X(PARA8, Text, 1)        \
  X(OBURS, CStr, 50)       \
  X(ISI, Text, 1)          \
  X(ISAD, CStr, 500)       \
  X(YDIL, Text, 1)         \
  X(YDILAD, Text, 2)       \
  X(YDILDUZEY, Text, 2)    \
  X(BILG, Text, 1)         \
  X(BILPROG, Text, 2)      \
  X(OGRBILGI, CStr, 300)   \
  X(CGUN1, Text, 1)        \
  X(CGUN2, Text, 1)        \
  X(CGUN3, Text, 1)        \
  X(CGUN4, Text, 1)        \
  X(CGUN5, Text, 1)        \
  X(ODURUM, CStr, 300)     \
  X(KABUL, Text, 1)        \
  X(BASTAR, Date, 0)       \
  X(BABAADI, CStr, 19)     \
  X(BILDUZEY, Text, 2)     \
  X(MEMKODU, Text, 2)      \
  X(PARA9, Text, 1)        \
  X(PARA10, Text, 1)       \
  X(SRDTLF1, CStr, 14)     \
  X(OZDUR, Text, 1)        \
  X(OZNED, CStr, 50)       \
  X(K7AD, CStr, 20)        \
  X(K7YAS, Text, 2)        \
  X(K7EGT, Text, 2)        \
  X(K7IS, Text, 15)        \
  X(K7MED, Text, 2)        \
  X(K8AD, CStr, 20)        \
  X(K8YAS, Text, 2)        \
  X(K8EGT, Text, 2)        \
  X(K8IS, Text, 15)        \
  X(K8MED, Text, 2)        \
  X(G7, Text, 1)           \
  X(GELDIG, CStr, 99)      \
  X(EV, Text, 1)           \
  X(EVDEG, CStr, 19)       \
  X(GM, Text, 1)           \
  X(GMC1, Text, 1)         \
  X(GMC2, Text, 10)        \
  X(GMC3, Text, 1)         \
  X(GMDEG, CStr, 19)       \
  X(GMC33, CStr, 49)       \
  X(GID1MIK, CStr, 29)     \
  X(GID2MIK, CStr, 29)     \
  X(GID3MIK, CStr, 29)     \
  X(GID4MIK, CStr, 29)     \
  X(OTO, Text, 1)          \
  X(OTOMARKA, CStr, 29)    \
  X(OTOMODEL, CStr, 29)    \
  X(OTOYILI, CStr, 29)     \
  X(KIRA, CStr, 99)        \
  X(DIGPARA, CStr, 49)     \
  X(ISSURE, CStr, 199)     \
  X(CGUN11, CStr, 29)      \
  X(CGUN22, CStr, 29)      \
  X(CGUN33, CStr, 29)      \
  X(CGUN44, CStr, 29)      \
  X(CGUN55, CStr, 29)      \
  X(HASTDUR, Text, 1)      \
  X(HASTNED, CStr, 49)     \
  X(AYERLESIM, Text, 1)    \
  X(KALYER, Text, 1)       \
  X(AENGEL, Text, 1)       \
  X(AENGELNED, CStr, 49)   \
  X(OGRCINS, Text, 1)      \
  X(TCKIMLIKNO, Text, 15)  \
  X(HDUR, U8, 0)           \
  X(HNED, CStr, 49)        \
  X(DENE, Text, 1)         \
  X(DENENED, CStr, 49)     \
  X(ANNEDUR, Text, 1)      \
  X(ANNEDUR1, CStr, 49)    \
  X(BABADUR, Text, 1)      \
  X(BABADUR1, CStr, 49)

// Result record: the applicant record with fixed-width texts and the total.
#define BURS_SON_FIELDS(X) \
  X(OGRNO, Pic, 11)        \
  X(OGRADI, Text, 20)      \
  X(OGRSOY, Text, 20)      \
  X(DOGYERAD, Text, 15)    \
  X(DOGTAR, Text, 11)      \
  X(BIRADI, Text, 40)      \
  X(BOLADI, Text, 40)      \
  X(MEMADR, Text, 121)     \
  X(MEMTLF, Text, 15)      \
  X(SRDADR, Text, 121)     \
  X(SRDTLF, Text, 15)      \
  X(ANNEBABA, Text, 2)     \
  X(BABAEGT, Text, 2)      \
  X(BABAMESLEK, Text, 2)   \
  X(ANNEEGT, Text, 2)      \
  X(ANNEMESLEK, Text, 2)   \
  X(SOSGUV, Text, 2)       \
  X(KARDES, Text, 2)       \
  X(K1AD, Text, 21)        \
  X(K1YAS, Text, 2)        \
  X(K1EGT, Text, 2)        \
  X(K1IS, Text, 15)        \
  X(K1MED, Text, 2)        \
  X(K2AD, Text, 21)        \
  X(K2YAS, Text, 2)        \
  X(K2EGT, Text, 2)        \
  X(K2IS, Text, 15)        \
  X(K2MED, Text, 2)        \
  X(K3AD, Text, 21)        \
  X(K3YAS, Text, 2)        \
  X(K3EGT, Text, 2)        \
  X(K3IS, Text, 15)        \
  X(K3MED, Text, 2)        \
  X(K4AD, CStr, 20)        \
  X(K4YAS, Text, 2)        \
  X(K4EGT, Text, 2)        \
  X(K4IS, Text, 15)        \
  X(K4MED, Text, 2)        \
  X(K5AD, Text, 21)        \
  X(K5YAS, Text, 2)        \
  X(K5EGT, Text, 2)        \
  X(K5IS, Text, 15)        \
  X(K5MED, Text, 2)        \
  X(K6AD, Text, 21)        \
  X(K6YAS, Text, 2)        \
  X(K6EGT, Text, 2)        \
  X(K6IS, Text, 15)        \
  X(K6MED, Text, 2)        \
  X(GELIR, Text, 2)        \
  X(GEL1, Text, 1)         \
  X(GEL2, Text, 1)         \
  X(GEL3, Text, 1)         \
  X(GEL4, Text, 1)         \
  X(GEL5, Text, 1)         \
  X(GEL6, Text, 1)         \
  X(GID1, Text, 1)         \
  X(GID2, Text, 1)         \
  X(GID3, Text, 1)         \
  X(GID4, Text, 1)         \
  X(DGID, Text, 2)         \
  X(AYLIK, Text, 2)        \
  X(PARA1, Text, 1)        \
  X(PARA2, Text, 1)        \
  X(PARA3, Text, 1)        \
  X(PARA4, Text, 1)        \
  X(PARA5, Text, 1)        \
  X(PARA6, Text, 1)        \
  X(PARA7, Text, 1)        \
  X(PARA8, Text, 1)        \
  X(OBURS, Text, 51)       \
  X(ISI, Text, 1)          \
  X(ISAD, Text, 501)       \
  X(YDIL, Text, 1)         \
  X(YDILAD, Text, 2)       \
  X(YDILDUZEY, Text, 2)    \
  X(BILG, Text, 1)         \
  X(BILPROG, Text, 2)      \
  X(OGRBILGI, Text, 301)   \
  X(CGUN1, Text, 1)        \
  X(CGUN2, Text, 1)        \
  X(CGUN3, Text, 1)        \
  X(CGUN4, Text, 1)        \
  X(CGUN5, Text, 1)        \
  X(ODURUM, Text, 301)     \
  X(KABUL, Text, 1)        \
  X(BASTAR, I32, 0)        \
  X(BABAADI, Text, 20)     \
  X(BILDUZEY, Text, 2)     \
  X(MEMKODU, Text, 2)      \
  X(PARA9, Text, 1)        \
  X(PARA10, Text, 1)       \
  X(SRDTLF1, Text, 15)     \
  X(OZDUR, Text, 1)        \
  X(OZNED, Text, 51)       \
  X(K7AD, Text, 21)        \
  X(K7YAS, Text, 2)        \
  X(K7EGT, Text, 2)        \
  X(K7IS, Text, 15)        \
  X(K7MED, Text, 2)        \
  X(K8AD, Text, 21)        \
  X(K8YAS, Text, 2)        \
  X(K8EGT, Text, 2)        \
  X(K8IS, Text, 15)        \
  X(K8MED, Text, 2)        \
  X(G7, Text, 1)           \
  X(GELDIG, Text, 100)     \
  X(EV, Text, 1)           \
  X(EVDEG, Text, 20)       \
  X(GM, Text, 1)           \
  X(GMC1, Text, 1)         \
  X(GMC2, Text, 10)        \
  X(GMC3, Text, 1)         \
  X(GMDEG, Text, 20)       \
  X(GMC33, Text, 50)       \
  X(GID1MIK, Text, 30)     \
  X(GID2MIK, Text, 30)     \
  X(GID3MIK, Text, 30)     \
  X(GID4MIK, Text, 30)     \
  X(OTO, Text, 1)          \
  X(OTOMARKA, Text, 30)    \
  X(OTOMODEL, Text, 30)    \
  X(OTOYILI, Text, 30)     \
  X(KIRA, Text, 100)       \
  X(DIGPARA, Text, 50)     \
  X(ISSURE, Text, 200)     \
  X(CGUN11, Text, 30)      \
  X(CGUN22, Text, 30)      \
  X(CGUN33, Text, 30)      \
  X(CGUN44, Text, 30)      \
  X(CGUN55, Text, 30)      \
  X(HASTDUR, Text, 1)      \
  X(HASTNED, Text, 50)     \
  X(AYERLESIM, Text, 1)    \
  X(KALYER, Text, 1)       \
  X(AENGEL, Text, 1)       \
  X(AENGELNED, Text, 50)   \
  X(OGRCINS, Text, 1)      \
  X(TCKIMLIKNO, Text, 15)  \
  X(HDUR, U8, 0)           \
  X(HNED, Text, 50)        \
  X(DENE, Text, 1)         \
  X(DENENED, Text, 50)     \
  X(ANNEDUR, Text, 1)      \
  X(ANNEDUR1, Text, 50)    \
  X(BABADUR, Text, 1)      \
  X(BABADUR1, Text, 50)    \
  X(TOPLAM, I32, 0)

// Keys of the result file: by student number; by total, highest first; by
// unit, department, total (highest first) and student number. The listings
// by unit give one block per exact unit text, so unit and department are
// each compared whole, case included, before the next part.
#define BURS_SON_KEYS(K, P)                                                                                      \
  K(NOKEY, Unique, P(OGRNO, Bytes, Ascending))                                                                   \
  K(NOTKEY, Duplicates, P(TOPLAM, Number, Descending))                                                           \
  K(KODKEY, Unique, P(BIRADI, Grouped, Ascending), P(BOLADI, Grouped, Ascending), P(TOPLAM, Number, Descending), \
    P(OGRNO, Bytes, Ascending))

namespace burs {

BURS_DECLARE_RECORD(BRS, BURS_BRS_FIELDS);
BURS_DECLARE_RECORD(SON, BURS_SON_FIELDS, BURS_SON_KEYS);

// Copies an applicant into the result record by field name (SON:TOPLAM is
// left as it was).
void copy_applicant_to_result(const BRS& from, SON& to);

}  // namespace burs
