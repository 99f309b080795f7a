/*
 * Keeps one table of print routines for return invoices, looked up by name, and holds the built-in
 * routine it starts with. The exported functions all reach that table through rotinas(). The
 * built-in routine opens the dialog's invoice query for the chosen range and lets a report walk
 * it; before each detail band it reads that invoice's items and composes one text, which the block
 * hands back when printed. Both queries belong to the dialog and are left open at the end.
 */
#include "returns/U_Rotinas_Impressao_Devolucao.h"

#include "globals/RotinasConfiguradas.h"

#include "globals/U_NORIX.h"
#include "core/FormatFloat.h"

#include "platform/data/TQuery.h"
#include "platform/report/Report.h"
#include "returns/U_Devolucao_Nota_Entrada_Impressao.h"

namespace RotinasImpressaoDevolucao {

namespace {

// A block of text that grows its band, composed per invoice.
class TBlocoNota : public rpt::TDBMemo {
public:
    using rpt::TDBMemo::TDBMemo;
    QString Texto;
protected:
    QString PrintText(int) const override { return Texto; }
};

// The range's invoices, one block each: number, series, date, supplier, nature, the items with
// quantity, unit price and total, and the invoice total.
void ImprimeNotas(TF_Devolucao_Nota_Entrada_Impressao& janela, rpt::TRDprint& rdprint)
{
    // The dialog's query must already carry SQL with these three parameters and give the columns
    // read below.
    db::TQuery* notas = janela.Q_Relatorio;
    notas->Close();
    notas->ParamByName(QStringLiteral("empresa"))->SetValue(U_NORIX::EmpresaAtual());
    notas->ParamByName(QStringLiteral("nota_inicial"))->SetAsFloat(janela.CurrencyEdit1->Value());
    notas->ParamByName(QStringLiteral("nota_final"))->SetAsFloat(janela.CurrencyEdit2->Value());
    notas->Open();
    core::Owned<rpt::TReport> relatorio(new rpt::TReport(nullptr));
    relatorio->Title = QStringLiteral("Impressão Devolução Nota Entrada");
    // The orientation is all this routine takes from rdprint; the printing itself goes through the
    // report.
    relatorio->SetOrientation(rdprint.Orientacao);
    relatorio->SetDataSet(notas);
    relatorio->PrintIfEmpty = false;
    auto* detalhe = new rpt::TBand(relatorio.get(), rpt::rbDetail);
    auto* texto = new TBlocoNota(relatorio.get());
    texto->SetName(QStringLiteral("QRNota"));
    texto->SetParent(detalhe);
    texto->Width = relatorio->PrintableWidth();
    QString bloco;
    // Captures locals by reference, so it may run only while Print() below is still executing.
    detalhe->BeforePrint = [&](rpt::TBand&, bool&) {
        const auto campo = [&](const char* c) { return notas->FieldByName(QLatin1String(c)); };
        // All values go into a single arg() call, so a "%2" inside a supplier's name stays as
        // text.
        bloco = QStringLiteral("Nota %1  Série %2  Emissão %3\n%4 - %5\n%6\n")
                    .arg(campo("NOTA_SAIDA")->AsString(), campo("SERIE")->AsString(), campo("DATA_EMISSAO")->AsString(),
                         campo("CODIGO_FORNECEDOR")->AsString(), campo("RAZAO_SOCIAL")->AsString(),
                         campo("NATUREZA_OPERACAO")->AsString());
        db::TQuery* itens = janela.Q_Relatorio_Item;
        itens->Close();
        // Items are tied to the invoice by its internal sequence, not by the printed number, and
        // the query is reopened for each invoice.
        itens->ParamByName(QStringLiteral("nota"))->SetValue(campo("SEQUENCIAL_NOTA_SAIDA")->Value());
        itens->Open();
        for (itens->First(); !itens->Eof(); itens->Next())
            bloco += QStringLiteral("  %1 %2  %3 %4 x %5 = %6\n")
                         .arg(itens->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->AsString(),
                              itens->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                              itens->FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->AsString(),
                              core::FormatFloat(QStringLiteral("###,##0.0000"), itens->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat()),
                              core::FormatFloat(QStringLiteral("###,##0.00"), itens->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsFloat()),
                              core::FormatFloat(QStringLiteral("###,##0.00"), itens->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat()));
        // Totals are the stored ones, never recomputed here, so they may differ from the rounded
        // quantity times price shown.
        bloco += QStringLiteral("Valor Total da Nota %1").arg(
            core::FormatFloat(QStringLiteral("###,###,##0.00"), campo("VALOR_TOTAL")->AsFloat()));
        texto->Texto = bloco;
    };
    relatorio->Print();
}

TRotinasConfiguradas<TF_Devolucao_Nota_Entrada_Impressao, rpt::TRDprint>& rotinas()
{
    // Built on the first call, so a routine can be registered even during static initialisation
    // elsewhere.
    static TRotinasConfiguradas<TF_Devolucao_Nota_Entrada_Impressao, rpt::TRDprint> registradas{
        {QLatin1String(RotinaPadrao), ImprimeNotas}};
    return registradas;
}

} // namespace

void Registra(const QString& nome, TRotina rotina)
{
    rotinas().Registra(nome, std::move(rotina));
}

void Remove(const QString& nome)
{
    rotinas().Remove(nome);
}

TRotina Busca(const QString& nome)
{
    return rotinas().Busca(nome);
}

} // namespace RotinasImpressaoDevolucao
