// The fiscal coupon an invoice refers to: searched among the coupons of the invoice's terminal (and
// the NF-e issued in place of coupons at its sale point) from the panel's date on, typed and matched
// by its number, and the reference columns filled from the invoice that carries it.
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// One text serves both the search window and the typed lookup, so its column order matters:
// DBEdit25Exit reads the invoice id as Fields(5), the sixth column. The first branch lists active
// coupons through the invoice that carries them, the second the invoices of model 2D that have no
// coupon. Both compare whole days, and both treat 0 in :NUMERO or :ID_NOTA as "no filter". ORDER
// BY 2 sorts the joined result by number.
const QString SqlCupons = QStringLiteral(R"(SELECT /*PRG #4486*/ C.TIPO_CUPOM "Espécie", NVL(C.NUMERO_DOCUMENTO, C.NUMERO_CUPOM) "Num. Cupom",
       SUBSTR(NVL(C.SERIE_NFE, C.SERIE), 1, 3) "Série", C.DATA_EMISSAO "Data Emissão",
       TO_CHAR(C.VALOR_LIQUIDO, 'FM999999999990.00') "Valor", N.ID_NOTA_FISCAL "Id Nota"
  FROM NORIX_PDV.CUPOM C
  JOIN NORIX_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD
  JOIN NORIX_MAT.NOTA_SAIDA N ON N.ID_CUPOM = C.ID_CUPOM
 WHERE C.SEQUENCIAL_PDV = :SEQUENCIAL_PDV
   AND C.SITUACAO = 'A'
   AND M.CODIGO <> '55'
   AND TRUNC(C.DATA_EMISSAO) >= :DATA_CUPOM
   AND EXISTS (SELECT 1 FROM NORIX_PDV.PDV P WHERE P.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV)
   AND EXISTS (SELECT 1 FROM NORIX_PDV.PARAMETRO_EMPRESA PE WHERE PE.CODIGO_EMPRESA = C.CODIGO_EMPRESA)
   AND (:NUMERO = 0 OR NVL(C.NUMERO_DOCUMENTO, C.NUMERO_CUPOM) = :NUMERO)
   AND (:ID_NOTA = 0 OR N.ID_NOTA_FISCAL = :ID_NOTA)
UNION ALL
SELECT S.ESPECIE, S.NOTA_SAIDA, SUBSTR(S.SERIE, 1, 3), S.DATA_EMISSAO,
       TO_CHAR(S.VALOR_TOTAL, 'FM999999999990.00'), S.ID_NOTA_FISCAL
  FROM NORIX_MAT.NOTA_SAIDA S
  JOIN NORIX_NFE.NOTA_FISCAL F ON F.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
  JOIN NORIX_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = F.ID_MODELO_DOCUMENTO_EFD
 WHERE S.SITUACAO = 'I'
   AND S.ID_CUPOM IS NULL
   AND M.CODIGO = '2D'
   AND S.SEQUENCIAL_PONTO_VENDA = :SEQUENCIAL_PDV
   AND TRUNC(S.DATA_EMISSAO) >= :DATA_CUPOM
   AND (:NUMERO = 0 OR S.NOTA_SAIDA = :NUMERO)
   AND (:ID_NOTA = 0 OR S.ID_NOTA_FISCAL = :ID_NOTA)
 ORDER BY 2)");

// The comparison is on the text, so blank, "  " and " 0 " count as no value, while "00" counts as
// one.
bool SemValor(const QString& texto)
{
    const QString t = texto.trimmed();
    return t.isEmpty() || t == u"0";
}

} // namespace

void TF_Nota_Avulsa_Detalhe::CriaCupom()
{
    Q_CupomFiscal = CriaQuery(this, QStringLiteral("Q_CupomFiscal"), SqlCupons);
}

// The search button and the number edit are dereferenced here, so both must have been created
// before this runs.
void TF_Nota_Avulsa_Detalhe::LigaCupom()
{
    using Self = TF_Nota_Avulsa_Detalhe;
    btnPesquisaCupom->OnClick = ui::Method(this, &Self::btnPesquisaCupomClick);
    DBEdit25->OnExit = ui::Method(this, &Self::DBEdit25Exit);
    DBEdit25->OnKeyPress = [this](core::TObject* s, QChar& k) { DBEdit25KeyPress(s, k); };
    DBEdit25->OnKeyDown = [this](core::TObject* s, int& k, ui::TShiftState sh) { DBEdit25KeyDown(s, k, sh); };
}

// Fills the parameters of SqlCupons for either use of it. The sale point and date come from the
// invoice record, so callers run PodePesquisarCupom first to make sure they are filled.
void TF_Nota_Avulsa_Detalhe::ParametrosCupom(db::TQuery& q, double numero, double idNota)
{
    db::TDataSet* n = Nota();
    q.ParamByName(QStringLiteral("SEQUENCIAL_PDV"))->SetValue(n->FieldByName(QStringLiteral("SEQUENCIAL_PDV"))->Value());
    // The floor drops the time of day: 45000.75 becomes 45000, so a coupon issued earlier on the
    // same day still passes the query's >= test.
    q.ParamByName(QStringLiteral("DATA_CUPOM"))
        ->SetAsDateTime(core::TDateTime(std::floor(n->FieldByName(QStringLiteral("DATA_EMISSAO_CUPOM_FISCAL"))->AsFloat())));
    q.ParamByName(QStringLiteral("NUMERO"))->SetAsFloat(numero);
    q.ParamByName(QStringLiteral("ID_NOTA"))->SetAsFloat(idNota);
}

// Tells the user which value is missing and returns false, on which both callers stop. oQue only
// completes the sentence of the message. The sale point is judged by what DBEdit26 shows, the date
// by the record's field.
bool TF_Nota_Avulsa_Detalhe::PodePesquisarCupom(const QString& oQue)
{
    const auto aviso = [this](const QString& texto) {
        ui::Application->MessageBox(texto, Caption(), ui::MB_OK | ui::MB_ICONINFORMATION);
        return false;
    };
    if (SemValor(DBEdit26->Text()))
        return aviso(QStringLiteral("Informe o PDV para realizar a pesquisa ") + oQue + u'!');
    if (Nota()->FieldByName(QStringLiteral("DATA_EMISSAO_CUPOM_FISCAL"))->IsNull())
        return aviso(QStringLiteral("Informe a data de emissão realizar a pesquisa ") + oQue + u'!');
    return true;
}

void TF_Nota_Avulsa_Detalhe::ReferenciaCupom(const QVariant& idNota, bool numeroDaNota)
{
    auto q = Comando(QStringLiteral("SELECT /*PRG #4486*/ ESPECIE, SERIE, NOTA_SAIDA, ID_NOTA_FISCAL, DATA_EMISSAO\n"
                                     "  FROM NORIX_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(idNota);
    q->Open();
    // An id without an invoice leaves the record untouched, since this return comes before
    // EditaNota.
    if (q->IsEmpty())
        return;
    EditaNota();
    db::TDataSet* n = Nota();
    const auto copia = [&](const char* destino, const char* origem) {
        n->FieldByName(QLatin1String(destino))->SetValue(q->FieldByName(QLatin1String(origem))->Value());
    };
    copia("ESPECIE_REFERENCIADA", "ESPECIE");
    copia("SERIE_REFERENCIADA", "SERIE");
    copia("NUMERO_NOTA_REFERENCIADA", "NOTA_SAIDA");
    copia("ID_NOTA_FISCAL_REFERENCIA", "ID_NOTA_FISCAL");
    copia("DATA_EMISSAO_REFERENCIADA", "DATA_EMISSAO");
    // The search has cleared the coupon number and needs it filled from the invoice found; the
    // typed lookup passes false and keeps what the user entered.
    if (numeroDaNota)
        copia("NUMERO_CUPOM_FISCAL", "NOTA_SAIDA");
}

void TF_Nota_Avulsa_Detalhe::btnPesquisaCupomClick(core::TObject* Sender)
{
    Foca(DBEdit25);
    // While editing, the number is cleared before the checks and the search, so a refused or
    // cancelled search leaves it empty.
    if (EmEdicao())
        Nota()->FieldByName(QStringLiteral("NUMERO_CUPOM_FISCAL"))->Clear();
    if (!PodePesquisarCupom(QStringLiteral("dos cupons")))
        return;
    // The two zeros lift the number and invoice filters, so the window offers every coupon that
    // SqlCupons finds for the sale point from the date on.
    const QVariant id = F_PesquisaGlobal2->Open(SqlCupons, 6, 3, 2, pgWordSearch,
                                                [this](db::TQuery& q) { ParametrosCupom(q, 0, 0); });
    if (id.isValid() && !id.isNull())
        ReferenciaCupom(id, true);
}

// Resolves a typed number by how many rows it matches: one fills the reference, several open the
// search, none clears the number and holds the focus. Outside editing, or with no number, leaving
// the field does nothing.
void TF_Nota_Avulsa_Detalhe::DBEdit25Exit(core::TObject* Sender)
{
    if (!EmEdicao() || SemValor(DBEdit25->Text()))
        return;
    if (!PodePesquisarCupom(QStringLiteral("do cupom")))
        return;
    db::TDataSet* n = Nota();
    Q_CupomFiscal->Close();
    // An invoice already referenced narrows the lookup to itself, so a number shared by two
    // coupons still resolves to the one chosen earlier. DBEdit25KeyPress clears that id as soon as
    // a new digit is typed.
    ParametrosCupom(*Q_CupomFiscal, DBEdit25->Text().trimmed().toDouble(),
                    n->FieldByName(QStringLiteral("ID_NOTA_FISCAL_REFERENCIA"))->AsFloat());
    Q_CupomFiscal->Open();
    int encontrados = 0;
    for (Q_CupomFiscal->First(); !Q_CupomFiscal->Eof(); Q_CupomFiscal->Next())
        ++encontrados;
    Q_CupomFiscal->First();
    if (encontrados == 1) {
        // The id has to be read before Close, which discards the row.
        const QVariant id = Q_CupomFiscal->Fields(5)->Value();
        Q_CupomFiscal->Close();
        ReferenciaCupom(id, false);
        return;
    }
    Q_CupomFiscal->Close();
    // Reached for no match and for several; in both the typed number does not identify one coupon
    // and must not stay in the record.
    n->FieldByName(QStringLiteral("NUMERO_CUPOM_FISCAL"))->Clear();
    if (encontrados > 1) {
        ui::Application->MessageBox(
            QStringLiteral("Foram encontrados %1 Cupons Fiscais com o número informado!").arg(encontrados), Caption(),
            ui::MB_OK | ui::MB_ICONINFORMATION);
        btnPesquisaCupom->Click();
        return;
    }
    ui::Application->MessageBox(
        QStringLiteral("Não foi encontrado o Cupom Fiscal informado, clique no botão para realizar a pesquisa!"), Caption(),
        ui::MB_OK | ui::MB_ICONINFORMATION);
    // The focus stays in the number (the silent abort is how an exit keeps it), its value cleared.
    core::Abort();
}

void TF_Nota_Avulsa_Detalhe::DBEdit25KeyPress(core::TObject* Sender, QChar& Key)
{
    // A number being typed is looked up afresh, whatever reference was chosen before.
    if (Key.isDigit() && EmEdicao())
        Nota()->FieldByName(QStringLiteral("ID_NOTA_FISCAL_REFERENCIA"))->Clear();
}

void TF_Nota_Avulsa_Detalhe::DBEdit25KeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    if (Key == ui::VK_F3)
        btnPesquisaCupom->Click();
}
