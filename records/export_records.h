#pragma once

// The records of the two text exports: the full ASCII export's line ASC and
// the text name listing's line TXT. A field's title is what the header line
// holds in it (the full title in UTF-8; the header line cuts it to the
// field's width; a field without a title is left blank there).

#include <span>
#include <string>

#include "records/layout.h"

// The ASCII export's line.
#define BURS_ASC_FIELDS(X)                \
  X(OGRNO, Text, 11, "OGR_NUMARASI")      \
  X(OGRADI, Text, 20, "OGR_ADI")          \
  X(OGRSOY, Text, 20, "OGR_SOYADI")       \
  X(DOGYERAD, Text, 15, "DOĞUM_YERİ")     \
  X(DOGTAR, Text, 11, "DOĞUM_TARİHİ")     \
  X(BIRADI, Text, 41, "BİRİMİ")           \
  X(BOLADI, Text, 41, "BÖLÜMÜ")           \
  X(MEMADR, Text, 121, "MEMLEKET_ADRESİ") \
  X(MEMTLF, Text, 15, "MEMLEKET_TEL")     \
  X(SRDADR, Text, 121, "SERDOVA_ADRESİ")  \
  X(SRDTLF, Text, 15, "SERDOVA_TEL")      \
  X(ANNEBABA, Text, 2, "ANBA")            \
  X(BABAEGT, Text, 2, "BEGT")             \
  X(BABAMESLEK, Text, 2, "BMES")          \
  X(ANNEEGT, Text, 2, "AEGT")             \
  X(ANNEMESLEK, Text, 2, "AMES")          \
  X(SOSGUV, Text, 2, "SOSGUV")            \
  X(KARDES, Text, 2, "KARDES")            \
  X(K1AD, Text, 21, "1.KARDES_ADI")       \
  X(K1YAS, Text, 2, "1.K_YAS")            \
  X(K1EGT, Text, 2, "1.K_EGT")            \
  X(K1IS, Text, 15, "1.KARDES_IS")        \
  X(K1MED, Text, 2, "1.K_MED")            \
  X(K2AD, Text, 21, "2.KARDES_ADI")       \
  X(K2YAS, Text, 2, "2.K_YAS")            \
  X(K2EGT, Text, 2, "2.K_EGT")            \
  X(K2IS, Text, 15, "2.KARDES_IS")        \
  X(K2MED, Text, 2, "2.K_MED")            \
  X(K3AD, Text, 21, "3.KARDES_ADI")       \
  X(K3YAS, Text, 2, "3.K_YAS")            \
  X(K3EGT, Text, 2, "3.K_EGT")            \
  X(K3IS, Text, 15, "3.KARDES_IS")        \
  X(K3MED, Text, 2, "3.K_MED")            \
  X(K4AD, Text, 21, "4.KARDES_ADI")       \
  X(K4YAS, Text, 2, "4.K_YAS")            \
  X(K4EGT, Text, 2, "4.K_EGT")            \
  X(K4IS, Text, 15, "4.KARDES_IS")        \
  X(K4MED, Text, 2, "4.K_MED")            \
  X(K5AD, Text, 21, "5.KARDES_ADI")       \
  X(K5YAS, Text, 2, "5.K_YAS")            \
  X(K5EGT, Text, 2, "5.K_EGT")            \
  X(K5IS, Text, 15, "5.KARDES_IS")        \
  X(K5MED, Text, 2, "5.K_MED")            \
  X(K6AD, Text, 21, "6.KARDES_ADI")       \
  X(K6YAS, Text, 2, "6.K_YAS")            \
  X(K6EGT, Text, 2, "6.K_EGT")            \
  X(K6IS, Text, 15, "6.KARDES_IS")        \
  X(K6MED, Text, 2, "6.K_MED")            \
  X(GELIR, Text, 2, "GEL")                \
  X(GEL1, Text, 1, "GE1")                 \
  X(GEL2, Text, 1, "GE2")                 \
  X(GEL3, Text, 1, "GE3")                 \
  X(GEL4, Text, 1, "GE4")                 \
  X(GEL5, Text, 1, "GE5")                 \
  X(GEL6, Text, 1, "GE6")                 \
  X(GID1, Text, 1, "Gİ1")                 \
  X(GID2, Text, 1, "Gİ2")                 \
  X(GID3, Text, 1, "Gİ3")                 \
  X(GID4, Text, 1, "Gİ4")                 \
  X(DGID, Text, 2, "DGİ")                 \
  X(AYLIK, Text, 2, "AYL")                \
  X(PARA1, Text, 1, "P1")                 \
  X(PARA2, Text, 1, "P2")                 \
  X(PARA3, Text, 1, "P3")                 \
  X(PARA4, Text, 1, "P4")                 \
  X(PARA5, Text, 1, "P5")                 \
  X(PARA6, Text, 1, "P6")                 \
  X(PARA7, Text, 1, "P7")                 \
  X(PARA8, Text, 1, "P8")                 \
  X(OBURS, Text, 51, "OBURS")             \
  X(ISI, Text, 1, "IS")                   \
  X(ISAD, Text, 501, "IS_ADI")            \
  X(YDIL, Text, 1, "YD")                  \
  X(YDILAD, Text, 2, "YDAD")              \
  X(YDILDUZEY, Text, 2, "YDDUZ")          \
  X(BILG, Text, 1, "BIL")                 \
  X(BILPROG, Text, 2, "BPROG")            \
  X(OGRBILGI, Text, 301, "OGR_BILGI")     \
  X(CGUN1, Text, 1, "G1")                 \
  X(CGUN2, Text, 1, "G2")                 \
  X(CGUN3, Text, 1, "G3")                 \
  X(CGUN4, Text, 1, "G4")                 \
  X(CGUN5, Text, 1, "G5")                 \
  X(ODURUM, Text, 301, "DURUM")           \
  X(KABUL, Text, 1, "KAB")                \
  X(BASTAR, Text, 10, "BAS_TARİH")        \
  X(BABAADI, Text, 20, "BABA_ADI")        \
  X(BILDUZEY, Text, 2, "BILDUZ")          \
  X(MEMKODU, Text, 2, "MKOD")             \
  X(PARA9, Text, 1, "P9")                 \
  X(PARA10, Text, 1, "P10")               \
  X(SRDTLF1, Text, 15)                    \
  X(OZDUR, Text, 1)                       \
  X(OZNED, Text, 51)                      \
  X(K7AD, Text, 21)                       \
  X(K7YAS, Text, 2)                       \
  X(K7EGT, Text, 2)                       \
  X(K7IS, Text, 15)                       \
  X(K7MED, Text, 2)                       \
  X(K8AD, Text, 21)                       \
  X(K8YAS, Text, 2)                       \
  X(K8EGT, Text, 2)                       \
  X(K8IS, Text, 15)                       \
  X(K8MED, Text, 2)                       \
  X(G7, Text, 1)                          \
  X(GELDIG, Text, 100)                    \
  X(EV, Text, 1)                          \
  X(EVDEG, Text, 20)                      \
  X(GM, Text, 1)                          \
  X(GMC1, Text, 1)                        \
  X(GMC2, Text, 10)                       \
  X(GMC3, Text, 1)                        \
  X(GMDEG, Text, 20)                      \
  X(GMC33, Text, 50)                      \
  X(GID1MIK, Text, 30)                    \
  X(GID2MIK, Text, 30)                    \
  X(GID3MIK, Text, 30)                    \
  X(GID4MIK, Text, 30)                    \
  X(OTO, Text, 1)                         \
  X(OTOMARKA, Text, 30)                   \
  X(OTOMODEL, Text, 30)                   \
  X(OTOYILI, Text, 30)                    \
  X(KIRA, Text, 100)                      \
  X(DIGPARA, Text, 50)                    \
  X(ISSURE, Text, 200)                    \
  X(CGUN11, Text, 30)                     \
  X(CGUN22, Text, 30)                     \
  X(CGUN33, Text, 30)                     \
  X(CGUN44, Text, 30)                     \
  X(CGUN55, Text, 30)                     \
  X(HASTDUR, Text, 1)                     \
  X(HASTNED, Text, 50)                    \
  X(AYERLESIM, Text, 1)                   \
  X(KALYER, Text, 1)                      \
  X(AENGEL, Text, 1)                      \
  X(AENGELNED, Text, 50)                  \
  X(OGRCINS, Text, 1)                     \
  X(TCKIMLIKNO, Text, 15)                 \
  X(HDUR, Text, 1)                        \
  X(HNED, Text, 50)                       \
  X(DENE, Text, 1)                        \
  X(DENENED, Text, 50)                    \
  X(TOPLAM, Text, 4, "PUAN")

// The text listing's line.
#define BURS_TXT_FIELDS(X)       \
  X(SIR_NUM, Text, 4, "SIR_NUM") \
  X(OGRNO, Pic, 11, "OGR_NUM")   \
  X(AD, Text, 20, "OGR_ADI")     \
  X(SOYAD, Text, 20, "SOYADI")   \
  X(PUAN, Text, 4, "PUAN")       \
  X(RPTKOD, Text, 81, "BİRİM - BÖLÜM")

namespace burs {

BURS_DECLARE_RECORD(ASC, BURS_ASC_FIELDS);
BURS_DECLARE_RECORD(TXT, BURS_TXT_FIELDS);

// The column titles of the header lines, one per field in field order.
std::span<const char* const> asc_titles();
std::span<const char* const> txt_titles();

// Sets every field of `rec` to its title (UTF-8, stored as Windows-1254 and
// cut to the field's width).
void set_titles(void* rec, const Layout& layout, std::span<const char* const> titles);

// The record as one fixed-width line: its fields end to end in field order,
// each at its full width (texts filled with spaces after the value; numbers
// in decimal, at least as wide as the field).
std::string fixed_width_line(const void* rec, const Layout& layout);

}  // namespace burs
