// Opening a nest of archives in the main window: the core load plus filling the folder tree
// and the file list, for growing counts of sub-files (the fit should be linear).
//
//   bench_gui_open_window                runs the benchmarks
//   bench_gui_open_window show FILE      opens FILE in a shown main window, paints it once and
//                                        prints the milliseconds from the window's creation to
//                                        the painted list, for bench/window_large.sh (which
//                                        measures the peak memory around it)
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include "testkit/afs_builder.h"
#include "workbench/archive_list.h"
#include "workbench/gui/frm_afsvantrel.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

std::string NestFile(TempDir& dir, int archives, int perArchive) {
    AfsBuilder nested;
    for (int i = 0; i < perArchive - 1; ++i) nested.Add("file" + std::to_string(i) + ".bin", Pattern(16));
    AfsBuilder root;
    for (int a = 0; a < archives; ++a) root.AddArchive("NEST" + std::to_string(a) + ".AFS", nested);
    const std::string path = dir.File("nest.afs");
    WriteFile(path, root.Build());
    return path;
}

// 20 000 sub-files in 200 nested archives at the top of the range.
void BM_OpenInWindow(benchmark::State& state) {
    TempDir dir;
    const int archives = static_cast<int>(state.range(0));
    const std::string path = NestFile(dir, archives, 100);
    frmAFSVantrel window;
    window.show();
    for (auto _ : state) window.OpenArchiveFile(QString::fromStdString(path));
    state.SetComplexityN(archives * 100);
}

// One folder of many sub-files: the list fill alone.
void BM_FillLargeFolder(benchmark::State& state) {
    TempDir dir;
    const int files = static_cast<int>(state.range(0));
    const std::string path = NestFile(dir, 1, files);
    frmAFSVantrel window;
    window.show();
    window.OpenArchiveFile(QString::fromStdString(path));
    QTreeWidgetItem* nested = window.tvwFolder->topLevelItem(0)->child(0);
    for (auto _ : state) {
        window.tvwFolder->setCurrentItem(window.tvwFolder->topLevelItem(0));
        window.tvwFolder->setCurrentItem(nested);
    }
    state.SetComplexityN(files);
}

}  // namespace

BENCHMARK(BM_OpenInWindow)->RangeMultiplier(2)->Range(25, 200)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_FillLargeFolder)->RangeMultiplier(4)->Range(1250, 20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "show") == 0) {
        QElapsedTimer clock;
        clock.start();
        frmAFSVantrel window;
        window.show();
        window.OpenArchiveFile(QString::fromLocal8Bit(argv[2]));
        // The first painting of the window with the list filled in.
        window.grab();
        std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
