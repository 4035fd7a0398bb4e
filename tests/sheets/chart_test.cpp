// A sheet's charts and its printed page's layout: the paths that name
// them, and what the workbook holds of them.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sheets/property_path.h"
#include "sheets/workbook.h"

namespace burs::sheets {
namespace {

// These tests check how chart and page-setup paths are parsed, and what a workbook keeps after
// assignments through such paths. The first runs parse_path alone over a table of accepted and
// refused paths. The other two drive a Workbook: valid assignments come first, then refused ones,
// and the final state must show the valid values untouched and each refusal counted.
const std::string kChart = "Application.Worksheets(2).ChartObjects(3).";

// Indexes a row leaves out default to 0, so they also assert that the parser reports 0 for a part
// the path does not name. A row with nullopt expects a refusal. Each accepted row is built on
// kChart, which is why the loop can expect sheet 2 throughout.
TEST(ChartPath, EveryPropertyWithItsChartSeriesAndAxis) {
  const struct {
    std::string path;
    std::optional<Property> property;
    std::uint32_t chart = 0, series = 0, axis = 0;
  } cases[] = {
      {kChart + "TopLeftCell", Property::ChartTopLeftCell, 3},
      {kChart + "Width", Property::ChartWidth, 3},
      {kChart + "height", Property::ChartHeight, 3},
      {kChart + "Chart.ChartType", Property::ChartType, 3},
      {kChart + "Chart.HasLegend", Property::ChartHasLegend, 3},
      {kChart + "Chart.ChartTitle.Text", Property::ChartTitle, 3},
      {kChart + "Chart.Axes(1).AxisTitle.Text", Property::AxisTitle, 3, 0, 1},
      {kChart + "Chart.Axes( 2 ).AxisTitle.Text", Property::AxisTitle, 3, 0, 2},
      {kChart + "Chart.SeriesCollection(4).Name", Property::SeriesName, 3, 4},
      {kChart + "Chart.SeriesCollection(4).Values", Property::SeriesValues, 3, 4},
      {kChart + "Chart.SeriesCollection(4).XValues", Property::SeriesXValues, 3, 4},
      // What the object model does not have.
      {kChart + "Chart.Axes(3).AxisTitle.Text", std::nullopt},
      {kChart + "Chart.ChartTitle", std::nullopt},
      {kChart + "Chart.SeriesCollection(0).Values", std::nullopt},
      {kChart + "Chart.SeriesCollection.Values", std::nullopt},
      {kChart + "Chart", std::nullopt},
      {kChart + "Chart.ChartTypeX", std::nullopt},
      {"Application.Worksheets(1).ChartObjects(0).Width", std::nullopt},
      {"Application.Worksheets(1).ChartObjects(256).Width", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto p = parse_path(c.path);
    // Fatal, because the lines below dereference both optionals; past this check they are either
    // both set or both empty.
    ASSERT_EQ(p.has_value(), c.property.has_value());
    if (!p) continue;
    EXPECT_EQ(p->property, *c.property);
    EXPECT_EQ(p->sheet, 2u);
    EXPECT_EQ(p->chart, c.chart);
    EXPECT_EQ(p->series, c.series);
    EXPECT_EQ(p->axis, c.axis);
  }
}

TEST(WorkbookChart, AddedOnePastTheLastItsSeriesOnOneRowOrColumn) {
  Workbook b;
  b.create_object(kSheetClass);
  // Must precede the assignments whose errors are counted, as errors before reporting is switched
  // on go unnoticed.
  b.report_errors(1);
  const std::string c1 = "Application.Worksheets(1).ChartObjects(1).";
  // The workbook has no chart yet, so number 1 is one past the last and this assignment adds it.
  b.set_text(c1 + "TopLeftCell", "G4");
  b.set_whole(c1 + "Width", 460);
  b.set_whole(c1 + "Chart.ChartType", 4);
  b.set_whole(c1 + "Chart.HasLegend", 0);
  b.set_text(c1 + "Chart.ChartTitle.Text", "Dağılım");
  b.set_text(c1 + "Chart.Axes(2).AxisTitle.Text", "Sonuç");
  b.set_text(c1 + "Chart.SeriesCollection(1).Values", "$D$5:$D$39");
  b.set_text(c1 + "Chart.SeriesCollection(1).XValues", "A5:A39");
  b.set_text(c1 + "Chart.SeriesCollection(2).Values", "=B2:F2");
  ASSERT_EQ(b.error_count(), 0) << b.first_error();

  // Refused, each counted: a chart or series two past the last, a series
  // of a rectangle, a chart kind it does not draw, a corner that is a range.
  const std::string refused[] = {
      "Application.Worksheets(1).ChartObjects(3).Width",
      c1 + "Chart.SeriesCollection(4).Values",
      c1 + "Chart.SeriesCollection(1).Values",
      c1 + "Chart.ChartType",
      c1 + "TopLeftCell",
  };
  // With one chart and two series held, chart 3 and series 4 each skip a number. The remaining
  // three aim at things that exist, whose earlier values must survive.
  b.set_whole(refused[0], 100);
  b.set_text(refused[1], "A1:A3");
  b.set_text(refused[2], "A1:B3");
  b.set_whole(refused[3], 99);
  b.set_text(refused[4], "A1:B2");
  EXPECT_EQ(b.error_count(), 5);
  EXPECT_EQ(b.first_error(), refused[0]);

  ASSERT_EQ(b.charts().size(), 1u);
  const Chart& c = b.charts()[0];
  EXPECT_EQ(c.kind, ChartKind::Line);
  // G4 splits into row 4 and column 7, G being the seventh letter.
  EXPECT_EQ(c.row, 4u);
  EXPECT_EQ(c.column, 7u);
  EXPECT_EQ(c.width, 460);
  EXPECT_EQ(c.height, 216);  // as the spreadsheet makes it
  EXPECT_FALSE(c.legend);
  EXPECT_EQ(c.title, "Dağılım");
  EXPECT_EQ(c.value_title, "Sonuç");
  // Only Axes(2) was given a title, so the category axis keeps an empty one.
  EXPECT_EQ(c.category_title, "");
  ASSERT_EQ(c.series.size(), 2u);
  // The order is first row, last row, first column, last column: $D$5:$D$39 gives 5, 39, 4, 4. The
  // dollar signs, and the equals sign of the second series, do not change the range.
  EXPECT_EQ(c.series[0].values, (CellRange{5, 39, 4, 4}));
  EXPECT_EQ(c.series[0].categories, (CellRange{5, 39, 1, 1}));
  EXPECT_EQ(c.series[1].values, (CellRange{2, 2, 2, 6}));
  EXPECT_FALSE(c.series[1].categories);
}

TEST(WorkbookPage, LandscapeAndFitToPages) {
  Workbook b;
  b.create_object(kSheetClass);
  b.report_errors(1);
  b.set_whole("Application.Worksheets(1).PageSetup().Orientation", 2);
  b.set_whole("Application.Worksheets(1).PageSetup().FitToPagesWide", 1);
  b.set_whole("Application.Worksheets(1).PageSetup().FitToPagesTall", 1);
  // Neither 3 nor -1 is accepted, so the landscape setting and the one-page height set above must
  // remain.
  b.set_whole("Application.Worksheets(1).PageSetup().Orientation", 3);
  b.set_whole("Application.Worksheets(1).PageSetup().FitToPagesTall", -1);
  EXPECT_EQ(b.error_count(), 2);
  EXPECT_TRUE(b.page_layout().landscape);
  EXPECT_EQ(b.page_layout().pages_wide, 1u);
  EXPECT_EQ(b.page_layout().pages_tall, 1u);
}

}  // namespace
}  // namespace burs::sheets
