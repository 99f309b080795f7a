// A window with 200 controls, created and shown offscreen, as a list or detail window is.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/ui/Ui.h"

namespace {

// The form goes to the constructor of every control, while SetParent decides where each one sits:
// buttons in the bar, labels and editors in a sheet. The caller receives the form and has to Free
// it.
ui::TForm* buildWindow()
{
    using namespace ui;
    auto* form = core::Create<TForm>(nullptr);
    form->SetBounds(0, 0, 800, 600);
    auto* bar = new TToolBar(form);
    bar->SetParent(form);
    bar->SetShowCaptions(true);
    for (int i = 0; i < 8; ++i) {
        auto* b = new TToolButton(form);
        b->SetCaption(QStringLiteral("Botão %1").arg(i));
        b->SetParent(bar);
    }
    auto* pages = new TPageControl(form);
    pages->SetParent(form);
    pages->SetAlign(alClient);
    int made = 10;   // the form's own bar, pages and buttons so far
    // A full page adds 25 controls: one sheet and 12 pairs of label and editor. Seven full pages
    // bring 10 to 185; the eighth adds its sheet and seven pairs and lands on exactly 200.
    for (int p = 0; made < 200; ++p) {
        auto* sheet = new TTabSheet(form);
        sheet->SetCaption(QStringLiteral("Página %1").arg(p));
        sheet->SetPageControl(pages);
        ++made;
        for (int row = 0; row < 12 && made < 200; ++row) {
            auto* label = new TLabel(form);
            label->SetCaption(QStringLiteral("Campo %1").arg(made));
            label->SetParent(sheet);
            label->SetBounds(8, 8 + row * 26, 80, 13);
            TWinControl* editor = nullptr;
            switch (row % 4) {
            case 0: editor = new TEdit(form); break;
            case 1: editor = new TcxDateEdit(form); break;
            case 2: editor = new TCurrencyEdit(form); break;
            default: editor = new TComboBox(form); break;
            }
            editor->SetParent(sheet);
            editor->SetBounds(96, 6 + row * 26, 150, 21);
            made += 2;
        }
    }
    return form;
}

void BM_Window200ControlsCreatedAndShown(benchmark::State& state)
{
    for (auto _ : state) {
        ui::TForm* form = buildWindow();
        form->Show();
        // Events posted by Show are handled inside the timed part, so their cost counts.
        QCoreApplication::processEvents();
        state.PauseTiming();
        // Teardown and the events it leaves behind run with the clock stopped.
        form->Free();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("target < 50 ms");
}
BENCHMARK(BM_Window200ControlsCreatedAndShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is constructed, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
