/*
 * Times building and painting the item picker's tree against a plain Qt tree that shows the same
 * items. Both cases make one rules table and one 346-wide image before the timed loop and reuse
 * them, so an iteration pays for creating, filling, painting and destroying the widgets. Nothing
 * is shown in a window: the widgets render straight into the image.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "editor/SelectList/SelectList.h"
#include "gamedata/Global/RulesTables.h"

namespace {

// Widgets need a QApplication first, and only one may exist, so a second call keeps the instance
// it finds. The arguments are static because QApplication refers to them for its whole life. The
// final 0 lets a platform already set in the environment win.
void EnsureApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "bench_editor_picker";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// 600 items spread over the 37 main types, with names and costs.
std::unique_ptr<TRulesTables> FullItemTable() {
  auto rules = std::make_unique<TRulesTables>();
  rules->ItemCount = MaxItems;
  for (int32_t i = 1; i <= MaxItems; ++i) {
    TItems& item = rules->ItemTable[i];
    item.MainType = static_cast<uint8_t>(i % 37);
    // Scatters the costs so they don't follow the item number: item 1 costs 2919, item 2 costs
    // 838.
    item.Cost = (i * 7919) % 5000;
    item.SubType = i % 5;
    const std::string name = "Item number " + std::to_string(i);
    rules->ItemNames[i].Name = std::u16string(name.begin(), name.end());
  }
  return rules;
}

void Paint(QWidget& widget, QImage& frame) {
  widget.render(&frame);
  benchmark::DoNotOptimize(frame.constBits());
}

// The item picker: its tree filled (sorted under the type headers), every header open, painted.
void BM_ItemPickerFillAndPaint(benchmark::State& state) {
  EnsureApplication();
  const auto rules = FullItemTable();
  TSelectValContext context;
  context.Source.Rules = rules.get();
  QImage frame(346, SelectVal_FormHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    TSelectVal form(nullptr, 7, 0, context);
    form.resize(346, SelectVal_FormHeight);
    form.TreeView->expandAll();
    Paint(form, frame);
  }
}
BENCHMARK(BM_ItemPickerFillAndPaint)->Unit(benchmark::kMillisecond);

// The same rows as a plain text tree, unsorted, drawn by Qt's own delegate.
void BM_TextRowsFillAndPaint(benchmark::State& state) {
  EnsureApplication();
  const auto rules = FullItemTable();
  QImage frame(346, SelectVal_FormHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    tree.resize(346, SelectVal_FormHeight);
    new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Not selected")));
    std::vector<QTreeWidgetItem*> headers;
    // Headers are made in type order, so an item's main type is directly the index of its parent.
    for (int t = 0; t < 37; ++t)
      headers.push_back(new QTreeWidgetItem(&tree, QStringList(QString::number(t))));
    for (int32_t i = 1; i <= MaxItems; ++i)
      new QTreeWidgetItem(headers[static_cast<size_t>(rules->ItemTable[i].MainType)],
                          QStringList(QString::fromStdU16String(rules->ItemNames[i].Name)));
    tree.expandAll();
    Paint(tree, frame);
  }
}
BENCHMARK(BM_TextRowsFillAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
