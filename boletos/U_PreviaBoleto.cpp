// The title's boleto shown in the preview window or kept as a file: kept apart from the layouts,
// so that a program of the model alone links no window.
#include <QDir>

#include "boletos/gbBoleto5.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Application.h"

namespace boletos {

void TgbTitulo::Visualizar()
{
    auto layout = EscolherLayout(*this);
    layout->PreencherBoleto(*this);
    core::Owned<TF_Preview> previa(core::Create<TF_Preview>(ui::Application.operator->()));
    previa->Execute(layout.get());
}

QString TgbTitulo::GerarPDF(const QString& Operacao, const QString& OrigemGeracao, core::TStringList& MensagemInstrucao,
                            const QString& pastaArquivo)
{
    QString pasta = QDir::toNativeSeparators(pastaArquivo.isEmpty() ? QDir::tempPath() : pastaArquivo);
    if (!pasta.endsWith(QDir::separator()))
        pasta += QDir::separator();
    QString digitos;
    for (QChar c : core::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), core::Now()))
        if (c.isDigit())
            digitos += c;
    // The title's own texts may hold "/" ("4521/1") or "..": the name keeps to the folder.
    const QString nome = pasta + U_NORIX::NomeArquivoSeguro(QStringLiteral("Tit") + NossoNumero + NumeroDocumento + digitos)
                         + QStringLiteral(".pdf");
    auto layout = EscolherLayout(*this);
    layout->PreencherBoleto(*this);
    MensagemInstrucao.Clear();
    MensagemInstrucao.AddStrings(layout->InstrucoesImpressas());
    if (OrigemGeracao != QLatin1String("A")) {
        for (const QString& impressora : rpt::Spooler().PrinterNames())
            if (impressora.toUpper().contains(QLatin1String("PDF"))) {
                if (layout->PrinterName != impressora)
                    layout->PrinterName = impressora;
                break;
            }
    }
    layout->Prepare();
    rpt::WritePdf(layout->Pages(), nome, layout->Title);
    if (Operacao.startsWith(QLatin1Char('I')))
        rpt::Spooler().PrintPages(layout->Pages(), layout->PrinterName, layout->Title);
    else if (Operacao.startsWith(QLatin1Char('V'))) {
        core::Owned<TF_Preview> previa(core::Create<TF_Preview>(ui::Application.operator->()));
        previa->Execute(layout.get());
    }
    return nome;
}

} // namespace boletos
