// The payment history of one payable title, printed from the page "Histórico Pagamento": the
// title's header, one line per settlement of Q_Baixa and the summary of the page, the national and
// foreign "Liquidado" lines as the page shows them.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include <QDateTime>

#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"
#include "core/FormatFloat.h"
#include "platform/report/ReportBuilder.h"

using namespace U_NORIX;

namespace {

// A value of the summary: its caption and the amount, right-aligned under the amounts.
struct LinhaResumo {
    // The labels are created through the summary band's builder; this struct only points at them,
    // so it may be copied and dropped freely.
    rpt::TLabel* legenda;
    rpt::TLabel* valor;
    void Top(double top)
    {
        legenda->Top = top;
        valor->Top = top;
    }
    // Caption and amount are switched off together, so neither is left alone on the page.
    void Esconde()
    {
        legenda->Enabled = false;
        valor->Enabled = false;
    }
};

} // namespace

// Builds the whole report in memory, band by band, and hands it to the preview. It reads the
// datasets and labels of the open window rather than querying again, so the print reflects what is
// loaded there.
void TF_Titulo_Pagar_Detalhe::b_imprimirClick(core::TObject*)
{
    // The open check comes first, so emptiness is tested only on an active dataset. Past this
    // point Q_Baixa has at least one row, which the open amount in the summary relies on.
    if (!Q_Baixa->Active() || Q_Baixa->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não há Dados para Imprimir! "), ui::mtInformation, {ui::mbOK});
        return;
    }
    rpt::TReport r(nullptr);
    r.Title = QStringLiteral("Histórico Pagamento");
    r.SetName(QStringLiteral("RB_Relatorio"));
    auto* cabecalho = new rpt::TBand(&r, rpt::rbPageHeader);
    cabecalho->Height = 150;
    rpt::TBandBuilder b(&r, cabecalho);
    // Without a logo the picture is skipped and its space stays blank, because all other positions
    // are fixed.
    if (const std::optional<QImage> logo = LogotipoEmpresa()) {
        auto* imagem = b.Add<rpt::TImage>(QStringLiteral("ppImage1"), 0, 0, 120, 50);
        imagem->Picture = *logo;
    }
    b.Label(QStringLiteral("ppLabelTitulo"), QStringLiteral("Histórico Pagamento"), 300, 10, 14, true);
    // Places a bold caption and its value 80 units to the right: a caption at 400 has its value at
    // 480.
    const auto dado = [&](const QString& nome, const QString& legenda, const QString& valor, double left, double top) {
        b.Label(QStringLiteral("ppLabel") + nome, legenda, left, top, 8, true);
        b.Label(QStringLiteral("ppValor") + nome, valor, left + 80, top);
    };
    dado(QStringLiteral("Empresa"), QStringLiteral("Empresa:"),
         Campo("CODIGO_EMPRESA")->AsString() + QStringLiteral(" - ") + Campo("RAZAO_SOCIAL_EMPRESA")->AsString(), 0, 60);
    dado(QStringLiteral("Titulo"), QStringLiteral("N° Título:"), Campo("NUMERO_TITULO")->AsString(), 0, 78);
    dado(QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor:"),
         Campo("CODIGO_FORNECEDOR")->AsString() + QStringLiteral(" - ") + Campo("RAZAO_SOCIAL_FORNECEDOR")->AsString(), 0, 96);
    dado(QStringLiteral("Vencimento"), QStringLiteral("Vencimento:"), Campo("DATA_VENCIMENTO")->DisplayText(), 400, 78);
    dado(QStringLiteral("Valor"), QStringLiteral("Valor:"), Campo("VALOR")->DisplayText(), 400, 96);

    // One entry describes a column twice: campo is both the field read from Q_Baixa and part of
    // the component names, and left positions both the heading and the data below it. The valor
    // flag selects right alignment.
    struct Coluna {
        const char* campo;
        const char* titulo;
        double left, width;
        bool valor;
    };
    // Columns are laid out by hand with a gap of 2 units, 4 before "Banco": the first ends at 30
    // and the next starts at 32. The last ends at 630 + 80 = 710, so widening one means shifting
    // all that follow.
    const Coluna colunas[] = {{"CONCILIADO", "Conc.", 0, 30, false},       {"DATA", "Data", 32, 58, false},
                              {"CODIGO_TIPO_BAIXA", "Tipo", 92, 30, false}, {"CIFRA", "Moeda", 124, 34, false},
                              {"VALOR_BRUTO", "Bruto", 160, 62, true},     {"ACRESCIMOS", "Acréscimos", 224, 58, true},
                              {"DESCONTOS", "Descontos", 284, 58, true},   {"VALOR_LIQUIDO", "Líquido", 344, 62, true},
                              {"CODIGO_BANCO", "Banco", 410, 34, false},   {"CODIGO_AGENCIA", "Agência", 446, 40, false},
                              {"NUMERO_CONTA", "Conta", 488, 58, false},   {"DOCUMENTO", "Documento", 548, 80, false},
                              {"USUARIO", "Usuário", 630, 80, false}};
    auto* detalhe = new rpt::TBand(&r, rpt::rbDetail);
    detalhe->Height = 15;
    rpt::TBandBuilder d(&r, detalhe);
    for (const Coluna& c : colunas) {
        // Headings go into the page header, so they repeat on every page, at 128 within its height
        // of 150. The titles contain accents and are read as UTF-8; the field names are plain
        // ASCII.
        b.Label(QStringLiteral("ppLabel") + QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.left, 128, 8, true);
        d.DBText(QStringLiteral("ppDB") + QLatin1String(c.campo), QLatin1String(c.campo), c.left, 0, c.width, 15, 7, false,
                 c.valor ? rpt::taRightJustify : rpt::taLeftJustify);
    }
    r.SetDataSet(Q_Baixa);

    auto* resumo = new rpt::TBand(&r, rpt::rbSummary);
    resumo->Height = rpt::mm(32);
    rpt::TBandBuilder s(&r, resumo);
    const auto linha = [&](const QString& nome, const QString& legenda, const QString& valor, double top) {
        LinhaResumo l{s.Label(QStringLiteral("ppLabel") + nome, legenda, 400, top, 8, true),
                      s.Label(QStringLiteral("ppValor") + nome, valor, 500, top)};
        // Automatic sizing must be off, otherwise the label would shrink to its text and the width
        // would not hold. Starting at 500 with width 110, all amounts end at 610.
        l.valor->AutoSize = false;
        l.valor->Width = 110;
        l.valor->Alignment = rpt::taRightJustify;
        return l;
    };
    // A closed or empty Q_Resumo gives 0, so the line prints a zero amount instead of failing on a
    // missing row.
    const auto resumoDe = [&](const char* campo) {
        return Q_Resumo->Active() && !Q_Resumo->IsEmpty() ? Q_Resumo->FieldByName(QLatin1String(campo))->AsFloat() : 0.0;
    };
    const QString formato = QStringLiteral("#,0.00;-#,0.00");
    linha(QStringLiteral("Original"), QStringLiteral("Original"), Campo("VALOR")->DisplayText(), rpt::mm(1));
    linha(QStringLiteral("Atualizado"), QStringLiteral("Atualizado"), Campo("VALOR_LIQUIDO")->DisplayText(), rpt::mm(9.5));
    LinhaResumo nacional = linha(QStringLiteral("Nacional"), LbNacional->Caption(),
                                 core::FormatFloat(formato, resumoDe("VALOR_LIQUIDADO_N")), rpt::mm(17.727));
    LinhaResumo estrangeira = linha(QStringLiteral("Estrangeira"), LbEstrangeira1->Caption(),
                                    core::FormatFloat(formato, resumoDe("VALOR_LIQUIDADO1_E")), rpt::mm(21.96));
    // Taken from the row Q_Baixa currently stands on, not summed over the settlements.
    LinhaResumo aberto = linha(QStringLiteral("EmAberto"), QStringLiteral("Em Aberto"),
                               Q_Baixa->FieldByName(QStringLiteral("VALOR_ABERTO"))->DisplayText(), rpt::mm(26.194));
    // The search may find nothing, so the pointer is checked before use below; in that case the
    // national line stays.
    const auto* valorNacional = Find<ui::TDBText>(QStringLiteral("DBText_Nacional"));
    // The last three lines stand about 4.23 mm apart. When the foreign one goes, the open amount
    // moves up from 26.194 to 21.96 to close the gap.
    if (!LbEstrangeira1->Visible() && !DBText_LiquidadoEstrangeira1->Visible()) {
        estrangeira.Esconde();
        aberto.Top(rpt::mm(21.96));
        nacional.legenda->SetCaption(LbNacional->Caption());
    } else if (!LbNacional->Visible() && valorNacional && !valorNacional->Visible()) {
        // With the national line gone, both lines below move up one place: the foreign one to
        // 17.727 and the open amount to 21.96.
        nacional.Esconde();
        estrangeira.Top(rpt::mm(17.727));
        aberto.Top(rpt::mm(21.96));
        estrangeira.legenda->SetCaption(LbEstrangeira1->Caption());
    }

    auto* rodape = new rpt::TBand(&r, rpt::rbPageFooter);
    rodape->Height = 20;
    rpt::TBandBuilder f(&r, rodape);
    f.Label(QStringLiteral("ppLabelSistema"), QStringLiteral("NORIX - Sistemas Corporativos"), 0, 2);
    // The time is fetched once while the report is being built, so all pages carry the same stamp,
    // in 24-hour form.
    f.Label(QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão : ")
                                                  + DataHoraServidor().toQDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
            260, 2);
    auto* pagina = f.Add<rpt::TSysData>(QStringLiteral("ppSystemVariable1"), 560, 2, 120, 17);
    pagina->Data = rpt::sdPageNumber;
    pagina->Text = QStringLiteral("Página ");

    core::Owned<TF_Preview> preview(core::Create<TF_Preview>(this));
    // The report is a local object that ceases to exist when this method returns, so the preview
    // must not keep using it after Execute.
    preview->Execute(&r);
}
