// The invoice a complementary or adjusting invoice refers to: searched among the company's issued
// invoices to the same customer (by its CNPJ, through key list 0), or typed by number, species and
// series; the reference columns are filled from the invoice found.
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// The search dialog's geometry as this search sets it, put back when the search ends.
class GeometriaPesquisa {
public:
    // The initializer list reads the four current measurements before the body overwrites them, so
    // the destructor has the real earlier values to restore. Reading them after the first setter
    // would save this search's own sizes instead.
    explicit GeometriaPesquisa(TF_PesquisaGlobal2& p)
        : p_(p), altura_(p.Height()), largura_(p.Width()), palavra_(p.Word_Search->Width()), botao_(p.B_Pesquisa->Left())
    {
        p.SetHeight(513);
        p.SetWidth(693);
        p.Word_Search->SetWidth(439);
        p.B_Pesquisa->SetLeft(591);
        p.SetPosition(ui::poScreenCenter);
    }
    // Runs on each way out of the scope that holds the object, including an early return or an
    // exception, so the shared dialog gets its sizes back without a call at every exit.
    ~GeometriaPesquisa()
    {
        p_.SetHeight(altura_);
        p_.SetWidth(largura_);
        p_.Word_Search->SetWidth(palavra_);
        p_.B_Pesquisa->SetLeft(botao_);
    }

private:
    TF_PesquisaGlobal2& p_;
    int altura_, largura_, palavra_, botao_;
};

} // namespace

// Connects the two ways of filling the reference: the button opens the search, and leaving the
// number field looks up what was typed. F3 in that field is a shortcut to the button.
void TF_Nota_Avulsa_Detalhe::LigaReferencia()
{
    using Self = TF_Nota_Avulsa_Detalhe;
    B_Nota_Referencia->OnClick = ui::Method(this, &Self::B_Nota_ReferenciaClick);
    DBEdtNotaRef->OnExit = ui::Method(this, &Self::DBEdtNotaRefExit);
    // The key is passed on by reference, so the handler works on the caller's own variable.
    DBEdtNotaRef->OnKeyDown = [this](core::TObject* s, int& k, ui::TShiftState sh) { DBEdtNotaRefKeyDown(s, k, sh); };
}

// Both lookups end here. The source must stand on a row and expose ESPECIE, SERIE, NOTA_SAIDA,
// ID_NOTA_FISCAL and DATA_EMISSAO under those names, so a column added here must be added to both
// SELECTs.
void TF_Nota_Avulsa_Detalhe::CopiaReferencia(db::TDataSet& origem)
{
    // Comes before the first write because the button's path gets here without testing EmEdicao
    // itself.
    EditaNota();
    db::TDataSet* n = Nota();
    n->FieldByName(QStringLiteral("ESPECIE_REFERENCIADA"))->SetValue(origem.FieldByName(QStringLiteral("ESPECIE"))->Value());
    n->FieldByName(QStringLiteral("SERIE_REFERENCIADA"))->SetValue(origem.FieldByName(QStringLiteral("SERIE"))->AsInteger());
    n->FieldByName(QStringLiteral("NUMERO_NOTA_REFERENCIADA"))->SetValue(origem.FieldByName(QStringLiteral("NOTA_SAIDA"))->Value());
    n->FieldByName(QStringLiteral("ID_NOTA_FISCAL_REFERENCIA"))->SetValue(origem.FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value());
    n->FieldByName(QStringLiteral("DATA_EMISSAO_REFERENCIADA"))->SetValue(origem.FieldByName(QStringLiteral("DATA_EMISSAO"))->Value());
}

void TF_Nota_Avulsa_Detalhe::B_Nota_ReferenciaClick(core::TObject* Sender)
{
    Foca(DBEdtNotaRef);
    // Must stay a named local: it lives until the handler returns, which keeps the sizes in force
    // while the dialog is open.
    GeometriaPesquisa geometria(*F_PesquisaGlobal2);
    db::TDataSet* n = Nota();
    // Key 0 is emptied first; otherwise a CNPJ left from an earlier use of the list would widen
    // this search.
    LimpaClausulaIn(0);
    InsereClausulaIn(0, BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("CGC"),
                                        QStringLiteral("CODIGO_CLIENTE"), QString(),
                                        n->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value())
                            .toString());
    const QVariant serie = n->FieldByName(QStringLiteral("SERIE_REFERENCIADA"))->Value();
    const bool porSerie = !Vazio(serie);
    // The outer joins keep invoices that have only a customer or only a supplier, and the CNPJ may
    // match the customer, its CGC_MATRIZ or the supplier. NVL matters for a null SITUACAO: it
    // becomes a blank, which passes NOT IN ('C', 'R'), while a bare null would drop the row.
    QString sql = QStringLiteral(R"(SELECT /*PRG#4331*/ N.ESPECIE "Espécie", N.SERIE "Série", N.NOTA_SAIDA "Nota Saída",
       N.DATA_SAIDA "Data Saída", N.DATA_EMISSAO "Data Emissão", N.VALOR_TOTAL "Valor Total",
       N.CODIGO_EMPRESA "Codigo Empresa", N.ID_NOTA_FISCAL "Id Nota"
  FROM NORIX_MAT.NOTA_SAIDA N
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
 WHERE N.CODIGO_EMPRESA = NORIX.PKG_NORIX.GET_EMPRESA
   AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R')
   AND N.ID_NOTA_FISCAL IS NOT NULL
   AND (C.CGC IN (SELECT CARACTER FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0)
        OR C.CGC_MATRIZ IN (SELECT CARACTER FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0)
        OR F.CGC IN (SELECT CARACTER FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0)))");
    // A series already filled in narrows the list: with 1, only series 1 is offered; when empty,
    // every series is. The same flag guards the binding below, so the parameter is set only when
    // the text contains it. ORDER BY is appended last because this condition still belongs to the
    // WHERE.
    if (porSerie)
        sql += QStringLiteral("\n   AND N.SERIE = :SERIE_REFERENCIADA");
    sql += QStringLiteral("\n ORDER BY N.SERIE");
    const QVariant id = F_PesquisaGlobal2->Open(sql, 8, 3, 2, pgWordSearch, [&](db::TQuery& q) {
        if (porSerie)
            q.ParamByName(QStringLiteral("SERIE_REFERENCIADA"))->SetAsString(serie.toString());
    });
    // Nothing was chosen, so the reference columns keep what they had.
    if (!id.isValid() || id.isNull())
        return;
    // The row is read again by its id because the search names its columns with display captions,
    // which CopiaReferencia does not look up.
    auto q = Comando(QStringLiteral("SELECT /*PRG#4331*/ ESPECIE, SERIE, NOTA_SAIDA, ID_NOTA_FISCAL, DATA_EMISSAO\n"
                                     "  FROM NORIX_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id);
    q->Open();
    if (q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Erro ao buscar dados da nota"), ui::mtError, {ui::mbOK});
        Foca(DBEdtNotaRef);
        return;
    }
    CopiaReferencia(*q);
}

void TF_Nota_Avulsa_Detalhe::DBEdtNotaRefExit(core::TObject* Sender)
{
    // Only an invoice being edited takes a reference; a protected one shows what it has.
    if (!EmEdicao())
        return;
    db::TDataSet* n = Nota();
    // An emptied number drops the link and its date, and returns before species and series are
    // demanded.
    if (DBEdtNotaRef->Text().trimmed().isEmpty()) {
        n->FieldByName(QStringLiteral("ID_NOTA_FISCAL_REFERENCIA"))->Clear();
        n->FieldByName(QStringLiteral("DATA_EMISSAO_REFERENCIADA"))->Clear();
        return;
    }
    const QString especie = DBEdtEspecieRef->Text().trimmed();
    const QString serie = DBEdtSerieRef->Text().trimmed();
    // Species and series are checked before the query, since the number alone does not identify an
    // invoice. The focus is moved before Abort, which leaves the handler at once.
    if (especie.isEmpty()) {
        ui::MessageDlg(QStringLiteral("A espécie da nota de referência deve ser informada."), ui::mtInformation, {ui::mbOK});
        Foca(DBEdtEspecieRef);
        core::Abort();
    }
    if (serie.isEmpty()) {
        ui::MessageDlg(QStringLiteral("A série da nota de referência deve ser informada."), ui::mtInformation, {ui::mbOK});
        Foca(DBEdtSerieRef);
        core::Abort();
    }
    auto q = Comando(QStringLiteral(R"(SELECT /*PRG#4331*/ ESPECIE, SERIE, NOTA_SAIDA, ID_NOTA_FISCAL, DATA_EMISSAO
  FROM NORIX_MAT.NOTA_SAIDA
 WHERE NOTA_SAIDA = :NOTA_SAIDA AND ESPECIE = :ESPECIE AND SERIE = :SERIE AND CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    // Text that is not a number converts to 0, so it normally ends in the not-found branch below.
    q->ParamByName(QStringLiteral("NOTA_SAIDA"))->SetAsFloat(DBEdtNotaRef->Text().trimmed().toDouble());
    q->ParamByName(QStringLiteral("ESPECIE"))->SetAsString(especie);
    // Passing through an integer removes leading zeros: "001" is searched as "1".
    q->ParamByName(QStringLiteral("SERIE"))->SetAsString(QString::number(serie.toInt()));
    // The company comes from the invoice being edited, whereas the search dialog takes it from the
    // database package.
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q->Open();
    if (q->IsEmpty()) {
        // The reference chosen before must not stay behind a number that names another note.
        n->FieldByName(QStringLiteral("ID_NOTA_FISCAL_REFERENCIA"))->Clear();
        n->FieldByName(QStringLiteral("DATA_EMISSAO_REFERENCIADA"))->Clear();
        ui::MessageDlg(QStringLiteral("Nota de Referência não encontrada!"), ui::mtInformation, {ui::mbOK});
        // The focus stays in the number (the silent abort is how an exit keeps it).
        core::Abort();
    }
    // The stored values replace the typed ones, and the id and date are filled in with them.
    CopiaReferencia(*q);
}

void TF_Nota_Avulsa_Detalhe::DBEdtNotaRefKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    // Testing Enabled keeps F3 from opening the search when the button itself is disabled.
    if (Key == ui::VK_F3 && EmEdicao() && B_Nota_Referencia->Enabled())
        B_Nota_Referencia->Click();
}
