#pragma once

// The records of the two text exports: the full ASCII export's line ASC and
// the text name listing's line TXT. Each row of a table gives a field's name,
// kind and width and the column title that the header line holds in it (the
// full title in UTF-8; the header line cuts it to the field's width; an empty
// title leaves the field blank).

#include <span>
#include <string>

#include "records/layout.h"

// R(X, NAME, KIND, WIDTH, TITLE) once per field of the ASCII export's line.
#define BURS_ASC_TABLE(R, X)                 \
  R(X, OGRNO, Text, 11, "OGR_NUMARASI")      \
  R(X, OGRADI, Text, 20, "OGR_ADI")          \
  R(X, OGRSOY, Text, 20, "OGR_SOYADI")       \
  R(X, DOGYERAD, Text, 15, "DOĞUM_YERİ")     \
  R(X, DOGTAR, Text, 11, "DOĞUM_TARİHİ")     \
  R(X, BIRADI, Text, 41, "BİRİMİ")           \
  R(X, BOLADI, Text, 41, "BÖLÜMÜ")           \
  R(X, MEMADR, Text, 121, "MEMLEKET_ADRESİ") \
  R(X, MEMTLF, Text, 15, "MEMLEKET_TEL")     \
  R(X, SRDADR, Text, 121, "SERDOVA_ADRESİ")  \
  R(X, SRDTLF, Text, 15, "SERDOVA_TEL")      \
  R(X, ANNEBABA, Text, 2, "ANBA")            \
  R(X, BABAEGT, Text, 2, "BEGT")             \
  R(X, BABAMESLEK, Text, 2, "BMES")          \
  R(X, ANNEEGT, Text, 2, "AEGT")             \
  R(X, ANNEMESLEK, Text, 2, "AMES")          \
  R(X, SOSGUV, Text, 2, "SOSGUV")            \
  R(X, KARDES, Text, 2, "KARDES")            \
  R(X, K1AD, Text, 21, "1.KARDES_ADI")       \
  R(X, K1YAS, Text, 2, "1.K_YAS")            \
  R(X, K1EGT, Text, 2, "1.K_EGT")            \
  R(X, K1IS, Text, 15, "1.KARDES_IS")        \
  R(X, K1MED, Text, 2, "1.K_MED")            \
  R(X, K2AD, Text, 21, "2.KARDES_ADI")       \
  R(X, K2YAS, Text, 2, "2.K_YAS")            \
  R(X, K2EGT, Text, 2, "2.K_EGT")            \
  R(X, K2IS, Text, 15, "2.KARDES_IS")        \
  R(X, K2MED, Text, 2, "2.K_MED")            \
  R(X, K3AD, Text, 21, "3.KARDES_ADI")       \
  R(X, K3YAS, Text, 2, "3.K_YAS")            \
  R(X, K3EGT, Text, 2, "3.K_EGT")            \
  R(X, K3IS, Text, 15, "3.KARDES_IS")        \
  R(X, K3MED, Text, 2, "3.K_MED")            \
  R(X, K4AD, Text, 21, "4.KARDES_ADI")       \
  R(X, K4YAS, Text, 2, "4.K_YAS")            \
  R(X, K4EGT, Text, 2, "4.K_EGT")            \
  R(X, K4IS, Text, 15, "4.KARDES_IS")        \
  R(X, K4MED, Text, 2, "4.K_MED")            \
  R(X, K5AD, Text, 21, "5.KARDES_ADI")       \
  R(X, K5YAS, Text, 2, "5.K_YAS")            \
  R(X, K5EGT, Text, 2, "5.K_EGT")            \
  R(X, K5IS, Text, 15, "5.KARDES_IS")        \
  R(X, K5MED, Text, 2, "5.K_MED")            \
  R(X, K6AD, Text, 21, "6.KARDES_ADI")       \
  R(X, K6YAS, Text, 2, "6.K_YAS")            \
  R(X, K6EGT, Text, 2, "6.K_EGT")            \
  R(X, K6IS, Text, 15, "6.KARDES_IS")        \
  R(X, K6MED, Text, 2, "6.K_MED")            \
  R(X, GELIR, Text, 2, "GEL")                \
  R(X, GEL1, Text, 1, "GE1")                 \
  R(X, GEL2, Text, 1, "GE2")                 \
  R(X, GEL3, Text, 1, "GE3")                 \
  R(X, GEL4, Text, 1, "GE4")                 \
  R(X, GEL5, Text, 1, "GE5")                 \
  R(X, GEL6, Text, 1, "GE6")                 \
  R(X, GID1, Text, 1, "Gİ1")                 \
  R(X, GID2, Text, 1, "Gİ2")                 \
  R(X, GID3, Text, 1, "Gİ3")                 \
  R(X, GID4, Text, 1, "Gİ4")                 \
  R(X, DGID, Text, 2, "DGİ")                 \
  R(X, AYLIK, Text, 2, "AYL")                \
  R(X, PARA1, Text, 1, "P1")                 \
  R(X, PARA2, Text, 1, "P2")                 \
  R(X, PARA3, Text, 1, "P3")                 \
  R(X, PARA4, Text, 1, "P4")                 \
  R(X, PARA5, Text, 1, "P5")                 \
  R(X, PARA6, Text, 1, "P6")                 \
  R(X, PARA7, Text, 1, "P7")                 \
  R(X, PARA8, Text, 1, "P8")                 \
  R(X, OBURS, Text, 51, "OBURS")             \
  R(X, ISI, Text, 1, "IS")                   \
  R(X, ISAD, Text, 501, "IS_ADI")            \
  R(X, YDIL, Text, 1, "YD")                  \
  R(X, YDILAD, Text, 2, "YDAD")              \
  R(X, YDILDUZEY, Text, 2, "YDDUZ")          \
  R(X, BILG, Text, 1, "BIL")                 \
  R(X, BILPROG, Text, 2, "BPROG")            \
  R(X, OGRBILGI, Text, 301, "OGR_BILGI")     \
  R(X, CGUN1, Text, 1, "G1")                 \
  R(X, CGUN2, Text, 1, "G2")                 \
  R(X, CGUN3, Text, 1, "G3")                 \
  R(X, CGUN4, Text, 1, "G4")                 \
  R(X, CGUN5, Text, 1, "G5")                 \
  R(X, ODURUM, Text, 301, "DURUM")           \
  R(X, KABUL, Text, 1, "KAB")                \
  R(X, BASTAR, Text, 10, "BAS_TARİH")        \
  R(X, BABAADI, Text, 20, "BABA_ADI")        \
  R(X, BILDUZEY, Text, 2, "BILDUZ")          \
  R(X, MEMKODU, Text, 2, "MKOD")             \
  R(X, PARA9, Text, 1, "P9")                 \
  R(X, PARA10, Text, 1, "P10")               \
  R(X, SRDTLF1, Text, 15, "")                \
  R(X, OZDUR, Text, 1, "")                   \
  R(X, OZNED, Text, 51, "")                  \
  R(X, K7AD, Text, 21, "")                   \
  R(X, K7YAS, Text, 2, "")                   \
  R(X, K7EGT, Text, 2, "")                   \
  R(X, K7IS, Text, 15, "")                   \
  R(X, K7MED, Text, 2, "")                   \
  R(X, K8AD, Text, 21, "")                   \
  R(X, K8YAS, Text, 2, "")                   \
  R(X, K8EGT, Text, 2, "")                   \
  R(X, K8IS, Text, 15, "")                   \
  R(X, K8MED, Text, 2, "")                   \
  R(X, G7, Text, 1, "")                      \
  R(X, GELDIG, Text, 100, "")                \
  R(X, EV, Text, 1, "")                      \
  R(X, EVDEG, Text, 20, "")                  \
  R(X, GM, Text, 1, "")                      \
  R(X, GMC1, Text, 1, "")                    \
  R(X, GMC2, Text, 10, "")                   \
  R(X, GMC3, Text, 1, "")                    \
  R(X, GMDEG, Text, 20, "")                  \
  R(X, GMC33, Text, 50, "")                  \
  R(X, GID1MIK, Text, 30, "")                \
  R(X, GID2MIK, Text, 30, "")                \
  R(X, GID3MIK, Text, 30, "")                \
  R(X, GID4MIK, Text, 30, "")                \
  R(X, OTO, Text, 1, "")                     \
  R(X, OTOMARKA, Text, 30, "")               \
  R(X, OTOMODEL, Text, 30, "")               \
  R(X, OTOYILI, Text, 30, "")                \
  R(X, KIRA, Text, 100, "")                  \
  R(X, DIGPARA, Text, 50, "")                \
  R(X, ISSURE, Text, 200, "")                \
  R(X, CGUN11, Text, 30, "")                 \
  R(X, CGUN22, Text, 30, "")                 \
  R(X, CGUN33, Text, 30, "")                 \
  R(X, CGUN44, Text, 30, "")                 \
  R(X, CGUN55, Text, 30, "")                 \
  R(X, HASTDUR, Text, 1, "")                 \
  R(X, HASTNED, Text, 50, "")                \
  R(X, AYERLESIM, Text, 1, "")               \
  R(X, KALYER, Text, 1, "")                  \
  R(X, AENGEL, Text, 1, "")                  \
  R(X, AENGELNED, Text, 50, "")              \
  R(X, OGRCINS, Text, 1, "")                 \
  R(X, TCKIMLIKNO, Text, 15, "")             \
  R(X, HDUR, Text, 1, "")                    \
  R(X, HNED, Text, 50, "")                   \
  R(X, DENE, Text, 1, "")                    \
  R(X, DENENED, Text, 50, "")                \
  R(X, TOPLAM, Text, 4, "PUAN")

// R(X, NAME, KIND, WIDTH, TITLE) once per field of the text listing's line.
#define BURS_TXT_TABLE(R, X)        \
  R(X, SIR_NUM, Text, 4, "SIR_NUM") \
  R(X, OGRNO, Pic, 11, "OGR_NUM")   \
  R(X, AD, Text, 20, "OGR_ADI")     \
  R(X, SOYAD, Text, 20, "SOYADI")   \
  R(X, PUAN, Text, 4, "PUAN")       \
  R(X, RPTKOD, Text, 81, "BİRİM - BÖLÜM")

// The field lists (X(NAME, KIND, WIDTH)) of the two tables.
#define BURS_FIELD_OF_ROW(X, name, kind, width, title) X(name, kind, width)
#define BURS_ASC_FIELDS(X) BURS_ASC_TABLE(BURS_FIELD_OF_ROW, X)
#define BURS_TXT_FIELDS(X) BURS_TXT_TABLE(BURS_FIELD_OF_ROW, X)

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
