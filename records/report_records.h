#pragma once

// The decoded row RPT of the full listing: one row per result record, its
// fields in the order of the listing's columns. Every field has a field of
// the same name in the result record; four are wider, since they receive the
// texts of the answer codes (AYERLESIM, KALYER, ANNEBABA, GELIR). A field's
// title is the caption of the listing column that begins with it; the second
// field of a column that joins two has none.

#include "records/layout.h"
#include "records/result_records.h"

#define BURS_RPT_FIELDS(X)                          \
  X(TCKIMLIKNO, Text, 15, "TC Kimlik No")           \
  X(OGRNO, Pic, 11, "Ogr No")                       \
  X(OGRADI, Text, 20, "Adı Soyadı")                 \
  X(OGRSOY, Text, 20)                               \
  X(BABAADI, Text, 20, "Baba Adı")                  \
  X(DOGYERAD, Text, 15, "Doğum Yeri")               \
  X(DOGTAR, Text, 11, "Doğum Tarihi")               \
  X(OGRCINS, Text, 1, "Cinsiyet")                   \
  X(OZDUR, Text, 1, "Bedensel Engel")               \
  X(OZNED, Text, 51, "Bedensel Engel Neden")        \
  X(DENE, Text, 1, "Sürekli Hastalık ve Nedeni")    \
  X(DENENED, Text, 50)                              \
  X(BIRADI, Text, 40, "Birimi/Bölümü")              \
  X(BOLADI, Text, 40)                               \
  X(MEMADR, Text, 121, "Memleket Adresi")           \
  X(AYERLESIM, Text, 5, "Yerleşim Yeri")            \
  X(MEMKODU, Text, 2, "Memleket Kodu")              \
  X(MEMTLF, Text, 15, "Memleket Telefonu")          \
  X(KALYER, Text, 20, "Kaldığı Yer")                \
  X(SRDADR, Text, 121, "Serdova Adresi")            \
  X(SRDTLF1, Text, 15, "Serdova Telefonu")          \
  X(SRDTLF, Text, 15, "Cep Telefonu")               \
  X(ANNEBABA, Text, 60, "Anne Baba Durumu")         \
  X(ANNEDUR1, Text, 50, "Anne Engel")               \
  X(BABADUR1, Text, 50, "Baba Engel")               \
  X(AENGEL, Text, 1, "Aile Engel")                  \
  X(AENGELNED, Text, 50, "Aile Engel Nedeni")       \
  X(BABAEGT, Text, 2, "Baba Eğitim")                \
  X(BABAMESLEK, Text, 2, "Baba Meslek")             \
  X(ANNEEGT, Text, 2, "Anne Eğitim")                \
  X(ANNEMESLEK, Text, 2, "Anne Meslek")             \
  X(EV, Text, 1, "Ev Kira mı?")                     \
  X(EVDEG, Text, 20, "Kira Miktarı")                \
  X(GM, Text, 1, "Ev Türü")                         \
  X(SOSGUV, Text, 2, "Sosyal Güvence")              \
  X(KARDES, Text, 2, "Kardeş")                      \
  X(KIRA, Text, 100, "A.R.Bakmakla Yükümlü Kişi")   \
  X(K1AD, Text, 21, "1.Kardeş Adı")                 \
  X(K1YAS, Text, 2, "1.Kardeş Yaşı")                \
  X(K1EGT, Text, 2, "1.Kardeş Eğitimi")             \
  X(K1IS, Text, 15, "1.Kardeş İşi")                 \
  X(K1MED, Text, 2, "1. Kardeş Medeni Durumu")      \
  X(K2AD, Text, 21, "2.Kardeş Adı")                 \
  X(K2YAS, Text, 2, "2.Kardeş Yaşı")                \
  X(K2EGT, Text, 2, "2.Kardeş Eğitimi")             \
  X(K2IS, Text, 15, "2.Kardeş İşi")                 \
  X(K2MED, Text, 2, "2.Kardeş Medeni Durumu")       \
  X(K3AD, Text, 21, "3.Kardeş Adı")                 \
  X(K3YAS, Text, 2, "3.Kardeş Yaşı")                \
  X(K3EGT, Text, 2, "3.Kardeş Eğitimi")             \
  X(K3IS, Text, 15, "3.Kardeş İşi")                 \
  X(K3MED, Text, 2, "3.Kardeş Medeni Durumu")       \
  X(K4AD, CStr, 20, "4.Kardeş Adı")                 \
  X(K4YAS, Text, 2, "4.Kardeş Yaşı")                \
  X(K4EGT, Text, 2, "4.Kardeş Eğitimi")             \
  X(K4IS, Text, 15, "4.Kardeş İşi")                 \
  X(K4MED, Text, 2, "4.Kardeş Medeni Durumu")       \
  X(K5AD, Text, 21, "5.Kardeş Adı")                 \
  X(K5YAS, Text, 2, "5.Kardeş Yaşı")                \
  X(K5EGT, Text, 2, "5.Kardeş Eğitimi")             \
  X(K5IS, Text, 15, "5.Kardeş İşi")                 \
  X(K5MED, Text, 2, "5.Kardeş Medeni Durumu")       \
  X(K6AD, Text, 21, "6.Kardeş Adı")                 \
  X(K6YAS, Text, 2, "6.Kardeş Yaşı")                \
  X(K6EGT, Text, 2, "6.Kardeş Eğitimi")             \
  X(K6IS, Text, 15, "6.Kardeş İşi")                 \
  X(K6MED, Text, 2, "6.Kardeş Medeni Durumu")       \
  X(K7AD, Text, 21, "7.Kardeş Adı")                 \
  X(K7YAS, Text, 2, "7.Kardeş Yaşı")                \
  X(K7EGT, Text, 2, "7.Kardeş Eğitimi")             \
  X(K7IS, Text, 15, "7.Kardeş İşi")                 \
  X(K7MED, Text, 2, "7.Kardeş Medeni Durumu")       \
  X(K8AD, Text, 21, "8.Kardeş Adı")                 \
  X(K8YAS, Text, 2, "8.Kardeş Yaşı")                \
  X(K8EGT, Text, 2, "8.Kardeş Eğitimi")             \
  X(K8IS, Text, 15, "8.Kardeş İşi")                 \
  X(K8MED, Text, 2, "8.Kardeş Medeni Durumu")       \
  X(GELIR, Text, 15, "Gelir")                       \
  X(GEL1, Text, 1, "Baba Gelir")                    \
  X(GEL2, Text, 1, "Anne Gelir")                    \
  X(GEL3, Text, 1, "Kardeşler Gelir")               \
  X(GEL4, Text, 1, "Akrabalar Gelir")               \
  X(GEL5, Text, 1, "Taşınmazlar Gelir")             \
  X(GEL6, Text, 1, "Diğer Gelir")                   \
  X(G7, Text, 1, "Faiz Geliri")                     \
  X(GELDIG, Text, 100, "Ailenin Diğer Geliri")      \
  X(AYLIK, Text, 2, "Aylık")                        \
  X(PARA1, Text, 1, "Para Baba")                    \
  X(PARA2, Text, 1, "Para Anne")                    \
  X(PARA3, Text, 1, "Para Kardeşler")               \
  X(PARA4, Text, 1, "Para Akrabalar")               \
  X(PARA5, Text, 1, "Para Öğrenim Kredisi")         \
  X(PARA6, Text, 1, "Para Başbakanlık Bursu")       \
  X(PARA7, Text, 1, "Para Özel Burs")               \
  X(PARA8, Text, 1, "Para Çalışarak Biriktirdim")   \
  X(PARA9, Text, 1, "Para Halen Çalışıyorum")       \
  X(PARA10, Text, 1, "Para Diğer")                  \
  X(OBURS, Text, 51, "Özel Burs")                   \
  X(DIGPARA, Text, 50, "Diğer Para")                \
  X(ISI, Text, 1, "İşi")                            \
  X(ISAD, Text, 501, "İş Ad")                       \
  X(ISSURE, Text, 200, "İş Süre")                   \
  X(YDIL, Text, 1, "Yabancı Dil")                   \
  X(YDILAD, Text, 2, "Yabancı Dil Adı")             \
  X(YDILDUZEY, Text, 2, "Yabancı Dil Düzeyi")       \
  X(BILG, Text, 1, "Bilgisayar")                    \
  X(BILPROG, Text, 2, "Bilgisayar Programı")        \
  X(BILDUZEY, Text, 2, "Bilgisayar Program Düzeyi") \
  X(OGRBILGI, Text, 301, "Çalışma Deneyimi")        \
  X(CGUN1, Text, 1, "Pazartesi")                    \
  X(CGUN2, Text, 1, "Salı")                         \
  X(CGUN3, Text, 1, "Çarşamba")                     \
  X(CGUN4, Text, 1, "Perşembe")                     \
  X(CGUN5, Text, 1, "Cuma")                         \
  X(CGUN11, Text, 30, "CGün11")                     \
  X(CGUN22, Text, 30, "CGün22")                     \
  X(CGUN33, Text, 30, "CGün33")                     \
  X(CGUN44, Text, 30, "CGün44")                     \
  X(CGUN55, Text, 30, "CGün55")                     \
  X(KABUL, Text, 1, "Kabul")                        \
  X(BASTAR, Date, 0, "Bastar")                      \
  X(TOPLAM, I32, 0, "Puanı")

namespace burs {

BURS_DECLARE_RECORD(RPT, BURS_RPT_FIELDS);

// Fills the row from a result record: every field copied by name (texts cut
// or space-filled to the row's width), then the four code tables in turn:
// settlement, stay, the parents' text (the mother's text, then the father's
// and the together-or-apart texts appended to it without its trailing
// spaces), the income band. A code that matches no entry leaves what the
// copy put there.
void decode_row(const SON& son, RPT& row);

}  // namespace burs
