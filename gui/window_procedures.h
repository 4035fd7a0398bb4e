#pragma once

// The windows that the main frame opens. Each is a procedure: it builds its
// dialog, runs it with exec() and returns when the window has closed.

#include <QWidget>
#include <functional>

#include "state/program.h"

namespace burs::qt {

class QtFrontend;

using WindowProcedure = std::function<void(Program&, QtFrontend&, QWidget* parent)>;

struct WindowProcedures {
  WindowProcedure evaluation;    // "DEGERLENDIRME"
  WindowProcedure search;        // "SONUC ARAMA" and "Arama"
  WindowProcedure transfer;      // "SONUC AKTARMA"
  WindowProcedure text_listing;  // "&TEXT"
  WindowProcedure ascii_export;  // "&ASCII"
  WindowProcedure browser;       // the working-directory browser, first step of "Dizin"
  WindowProcedure general;       // "GENEL S&ONUC"
  WindowProcedure department;    // "&BOLUMLERE GORE"
  WindowProcedure surname;       // "&ISIMLERE GÖRE"
  WindowProcedure part_time;     // "&KISMİ ZAMANLILARA GÖRE"
  WindowProcedure by_score;      // "&PUANLARA GÖRE"
  WindowProcedure audit;         // "DENETİM"
  WindowProcedure distribution;  // "DAĞILIM"
};

// Every window that exists; an item whose procedure is empty does nothing.
WindowProcedures all_window_procedures();

}  // namespace burs::qt
