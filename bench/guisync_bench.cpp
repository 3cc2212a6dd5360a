// The GUI thread's longest stall while the fixture chain (3,000 blocks)
// is imported on another thread that holds cs_main for the whole import,
// harder on the GUI than a sync from peers, which takes the lock block by
// block. The main window shows with its client model attached (the 500 ms
// poll, the status bar with one peer reporting the fixture's height, the
// staking icon's refresh) while a 1 ms probe timer runs on the GUI thread:
// the counter "max_stall_ms" is the longest gap between two probes (the
// goal: under 100 ms). Beside it, the same window and probe while the other
// thread only sleeps as long as an import takes.
//
// A binary of its own: it replaces the chain state and needs the toolkit's
// application object (on the offscreen platform unless one is chosen).
#include "chain/main.h"
#include "chain/nodestatusfeed.h"
#include "common/netparams.h"
#include "common/uisignals.h"
#include "net/peerlist.h"
#include "qt/clientmodel.h"
#include "qt/norvanegui.h"
#include "support/clock.h"
#include "test/chain/fixturechain.h"

#include "scratchnet.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// The artwork's registration is declared at file scope.
static void RegisterArtwork()
{
    Q_INIT_RESOURCE(quorvella);
}

namespace {

// How long one import took, for the idle comparison.
std::atomic<int64_t> nImportMillis{2000};

// Runs fnWork on another thread while the GUI thread's event loop turns
// with a 1 ms probe; the longest gap between two probes, in milliseconds.
double LongestStall(const std::function<void()>& fnWork)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 nLast = 0;
    qint64 nLongest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 nNow = clock.nsecsElapsed();
        nLongest = std::max(nLongest, nNow - nLast);
        nLast = nNow;
    });
    clock.start();
    probe.start();
    std::thread worker([&] {
        fnWork();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    probe.stop();
    worker.join();
    return double(nLongest) / 1e6;
}

// The window and its client model, as the GUI entry attaches them.
struct CWindow {
    ClientModel clientModel{nullptr};
    NorvaneGUI window;
    CWindow()
    {
        window.attachClientModel(&clientModel);
        window.show();
    }
    ~CWindow() { window.attachClientModel(nullptr); }
};

void Prepare()
{
    static const bool fDone = [] {
        UseScratchTestNetwork();
        InstallNodeStatusFeeds();
        return true;
    }();
    (void)fDone;
    {
        LOCK(cs_main);
        for (int i = 0; i < 5; i++)
            peerHeightWindow.Add(2999);
    }
    uiSignals.PeerCountChanged(1);
}

void BM_GuiStallDuringFixtureImport(benchmark::State& state)
{
    Prepare();
    CWindow gui;
    double dLongest = 0;
    for (auto _ : state) {
        bool fImported = false;
        const double dStall = LongestStall([&] {
            const auto start = std::chrono::steady_clock::now();
            fImported = ImportFixtureChain();
            nImportMillis = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        });
        if (!fImported) {
            state.SkipWithError("the fixture chain was not imported");
            break;
        }
        dLongest = std::max(dLongest, dStall);
        state.SetIterationTime(double(nImportMillis) / 1000);
    }
    state.counters["max_stall_ms"] = dLongest;
    state.counters["import_ms"] = double(nImportMillis);
}
BENCHMARK(BM_GuiStallDuringFixtureImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_GuiStallWhileIdle(benchmark::State& state)
{
    Prepare();
    CWindow gui;
    double dLongest = 0;
    for (auto _ : state) {
        const double dStall = LongestStall([] { SleepMs(static_cast<int>(nImportMillis.load())); });
        dLongest = std::max(dLongest, dStall);
        state.SetIterationTime(double(nImportMillis) / 1000);
    }
    state.counters["max_stall_ms"] = dLongest;
}
BENCHMARK(BM_GuiStallWhileIdle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterArtwork();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
