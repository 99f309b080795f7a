/*
 * Copies a title a given number of times, taking count and term from a small window and the rest
 * from the row open in F_Titulo_Receber_Novo. B_OKClick drives it: pending edits are stored first,
 * the title number is split into prefix and next instalment, then a loop derives due date and
 * number, refuses duplicates and inserts. The loop commits one instalment at a time, so a stop
 * halfway leaves the earlier ones in the database, with v_new_sequencial telling the caller how
 * far it got.
 */
#include "receivables/U_GerarParcelasContasReceber.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

using namespace U_NORIX;

namespace {

// Raises EConvertError instead of falling back to 0, so "3x" or a blank term ends the click
// handler rather than passing for a number. The message quotes the text as typed, before trimming.
int Inteiro(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw core::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return n;
}

// The instalment part of a title number and what comes before it: "/" reads as "-", "-" as the
// company's separator; the part runs from the first separator to the second (or the end).
std::pair<QString, int> PrefixoEParcela(QString numero, const QString& separador)
{
    // With "-" as separator, "1234/2" becomes "1234-2" and gives the prefix "1234" and the number
    // 3.
    numero.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (!separador.isEmpty())
        numero.replace(QLatin1Char('-'), separador);
    const int primeiro = separador.isEmpty() ? -1 : numero.indexOf(separador);
    QString parte = numero;
    QString prefixo;
    if (primeiro >= 0) {
        prefixo = numero.left(primeiro);
        // The search resumes after the first separator. In "1234-2-A" the separators are at 4 and
        // 6, so the part is 6 - 4 - 1 = 1 character, "2"; without a second one, the length -1
        // makes mid run to the end.
        const int segundo = numero.indexOf(separador, primeiro + separador.size());
        parte = numero.mid(primeiro + separador.size(),
                           segundo < 0 ? -1 : segundo - primeiro - separador.size());
    }
    parte = parte.trimmed();
    // "1234-" has an empty part and counts as instalment 1, so the next number is 2.
    if (parte.isEmpty())
        parte = QStringLiteral("1");
    bool ok = false;
    const int p = parte.toInt(&ok);
    // The result is the next instalment's number, not the one read. A part that is not a number,
    // as in "1234-A", starts at 1.
    return {prefixo, ok ? p + 1 : 1};
}

} // namespace

TF_GerarParcelasContasReceber::TF_GerarParcelasContasReceber(core::TComponent* owner,
                                                             TF_Titulo_Receber_Novo_Detalhe* detalhe)
    : TF_Single_Form(owner), detalhe_(detalhe)
{
    SetName(QStringLiteral("F_GerarParcelasContasReceber"));
    SetCaption(QStringLiteral("Gerar Parcelas Contas Receber"));
    SetClientWidth(360);
    SetClientHeight(200);
    ui::TPanel* painel = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alClient, 0);
    CriaLabel(this, painel, QStringLiteral("Lb_Parcelas"), QStringLiteral("Parcelas"), 12, 12);
    Edit1 = CriaComponente<ui::TEdit>(this, painel, QStringLiteral("Edit1"));
    Edit1->SetBounds(12, 28, 60, 21);
    Edit1->OnExit = ui::Method(this, &TF_GerarParcelasContasReceber::Edit1Exit);
    RadioGroup1 = CriaComponente<ui::TRadioGroup>(this, painel, QStringLiteral("RadioGroup1"));
    RadioGroup1->SetBounds(90, 8, 130, 64);
    RadioGroup1->SetCaption(QStringLiteral("Prazo"));
    RadioGroup1->Items()->Add(QStringLiteral("Fixo"));
    RadioGroup1->Items()->Add(QStringLiteral("Projeção Dias"));
    RadioGroup1->OnClick = ui::Method(this, &TF_GerarParcelasContasReceber::RadioGroup1Click);
    CriaLabel(this, painel, QStringLiteral("Lb_Prazo"), QStringLiteral("Prazo"), 236, 12);
    Edit2 = CriaComponente<ui::TEdit>(this, painel, QStringLiteral("Edit2"));
    Edit2->SetBounds(236, 28, 60, 21);
    Edit2->SetText(QStringLiteral("30"));
    // Takes the same place as Edit2; RadioGroup1Click shows one and hides the other.
    Lb_Vencimento = CriaLabel(this, painel, QStringLiteral("Lb_Vencimento"), QString(), 236, 31);
    CriaLabel(this, painel, QStringLiteral("Lb_ValorParcela"), QStringLiteral("Valor Parcela"), 12, 84);
    Lb_Valor = CriaLabel(this, painel, QStringLiteral("Lb_Valor"), QString(), 12, 100);
    B_OK = CriaSpeedButton(this, painel, QStringLiteral("B_OK"), QStringLiteral("&OK"), 12, 140, 90, 28);
    B_OK->OnClick = ui::Method(this, &TF_GerarParcelasContasReceber::B_OKClick);
    RadioGroup1->SetItemIndex(1);
}

// The key is cleared at each showing so that a caller reading it after the window closes can't
// take one left by an earlier run.
void TF_GerarParcelasContasReceber::FormShow(core::TObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    v_new_sequencial = 0;
    if (Edit1->CanFocus())
        Edit1->SetFocus();
}

// "Fixo" needs no number of days because the loop in B_OKClick then leaves the due date as it is,
// hence the label in place of the edit.
void TF_GerarParcelasContasReceber::RadioGroup1Click(core::TObject*)
{
    const bool fixo = RadioGroup1->ItemIndex() == 0;
    Lb_Vencimento->SetVisible(fixo);
    Edit2->SetVisible(!fixo);
}

// Catches a blank count only. Text that isn't a number gets through here and is stopped by Inteiro
// in B_OKClick.
void TF_GerarParcelasContasReceber::Edit1Exit(core::TObject*)
{
    if (Edit1->Text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Digite a quantidade de parcelas !"), ui::mtError, {ui::mbOK});
        if (Edit1->CanFocus())
            Edit1->SetFocus();
        return;
    }
    Lb_Valor->SetVisible(true);
}

void TF_GerarParcelasContasReceber::B_OKClick(core::TObject*)
{
    if (Edit1->Text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Digite a quantidade de parcelas !"), ui::mtError, {ui::mbOK});
        if (Edit1->CanFocus())
            Edit1->SetFocus();
        return;
    }
    // Converted before the question and before any write, so a bad count leaves the title and the
    // database untouched.
    const int parcelas = Inteiro(Edit1->Text());
    if (ui::MessageDlg(QStringLiteral("Confirma a criação das parcelas?"), ui::mtInformation, {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    // The INSERT below selects its values from the stored row, so edits still pending in the
    // dataset must be saved first or the copies would carry the old values.
    db::TQuery* t = F_Titulo_Receber_Novo->Q_Titulo_Receber;
    if (t->State() == db::dsEdit || t->State() == db::dsInsert)
        detalhe_->Grava();
    const auto campo = [t](const char* nome) { return t->FieldByName(QLatin1String(nome)); };
    const double origem = campo("CHAVE")->AsFloat();
    const double empresa = campo("CODIGO_EMPRESA")->AsFloat();
    // A company without a separator of its own uses the server's, "-".
    QString separador = BuscaValorCampo(QStringLiteral("NORIX_FIN.PARAMETROS"), QStringLiteral("SEPARADOR_SUFIXO_PARCELA"),
                                        QStringLiteral("CODIGO_EMPRESA"), QString(), empresa)
                            .toString();
    if (separador.isEmpty())
        separador = QStringLiteral("-");
    auto [prefixo, parcela] = PrefixoEParcela(campo("NUMERO_TITULO")->AsString(), separador);
    // Counting starts from the original due date, not from DATA_VENCIMENTO, which may have been
    // moved since. The copy gets the computed date in both columns.
    core::TDateTime vencimento = campo("DATA_VENCIMENTO_ORIGINAL")->AsDateTime();
    db::TDatabase& base = *t->Database();
    for (int i = 1; i <= parcelas; ++i) {
        // The days add up from one pass to the next: from 10 January with 30 days, the instalments
        // fall on 9 February and, outside a leap year, 11 March. With "Fixo" they keep the
        // source's date.
        if (RadioGroup1->ItemIndex() == 1)
            vencimento = core::TDateTime(vencimento.value + Inteiro(Edit2->Text()));
        // PrefixoEParcela already returned the next number, so the first pass uses it unchanged.
        // Three instalments from "1234-2" get 3, 4 and 5.
        if (i > 1)
            ++parcela;
        const double chave = ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_TITULO_RECEBER"));
        const QString numero = FormataNumeroTituloReceber(prefixo, QString(), QString(), parcela, empresa);
        core::Owned<db::TQuery> existe(CriaQuery(nullptr, QStringLiteral("Q_ExisteParcela"), QStringLiteral(R"(SELECT COUNT(*) QTDE
  FROM NORIX_FIN.TITULO_RECEBER
 WHERE NUMERO_TITULO = :NUMERO AND CODIGO_EMPRESA = :EMPRESA AND SEQUENCIAL_ESPECIE_TITULO = :ESPECIE
   AND DATA_EMISSAO = :EMISSAO AND CODIGO_CLIENTE = :CLIENTE)")));
        // A duplicate is the same number, company, species, issue date and client together. The
        // last three are read from the open title because the copy inherits them.
        existe->ParamByName(QStringLiteral("NUMERO"))->SetAsString(numero);
        existe->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresa);
        existe->ParamByName(QStringLiteral("ESPECIE"))->SetAsFloat(campo("SEQUENCIAL_ESPECIE_TITULO")->AsFloat());
        existe->ParamByName(QStringLiteral("EMISSAO"))->SetAsDateTime(campo("DATA_EMISSAO")->AsDateTime());
        existe->ParamByName(QStringLiteral("CLIENTE"))->SetAsFloat(campo("CODIGO_CLIENTE")->AsFloat());
        existe->Open();
        if (existe->FieldByName(QStringLiteral("QTDE"))->AsInteger() > 0) {
            ui::MessageDlg(QStringLiteral("Operação não permitida! Já existe um título a receber com este mesmo número, "
                                          "cliente, data emissão, espécie e empresa!"),
                           ui::mtWarning, {ui::mbOK});
            // Leaves the instalments of earlier passes in place; v_new_sequencial still holds the
            // last of them.
            return;
        }
        // A new instalment is open whatever the source's settlement; its key joins key list 33
        // only once it exists. It is the user's new title, dated now, and a copy of a title not
        // yet approved awaits its own approval.
        core::Owned<db::TQuery> insere(CriaQuery(nullptr, QStringLiteral("Q_InsereParcela"), QStringLiteral(R"(INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO,
  NUMERO_TITULO, SEQUENCIAL_COBRANCA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_TRANSPORTADORA, CODIGO_EMPENHO, CODIGO_CLIENTE,
  SEQUENCIAL_ESPECIE_TITULO, CODIGO_TIPO_BAIXA, CODIGO_REPRESENTANTE, CODIGO_EMPRESA, SEQUENCIAL_TITULO_ANTERIOR,
  SEQUENCIAL_BORDERO, DATA_EMISSAO, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, DATA_BAIXA, VALOR_RECEBIDO,
  ORIGEM, JUSTIFICATIVA, USUARIO_BAIXA, COMISSAO, TERMO_RESPONSABILIDADE, USUARIO_REABERTURA, DATA_REABERTURA,
  NUMERO_TITULO_BANCO, DATA_COMISSAO, ABATIMENTO, DESPESAS, NUMERO_COBRANCA, NUMERO_RECNO_DATAFLEX,
  CODIGO_REPRESENTANTE_BAIXA, SEQUENCIAL_AD, CODIGO_INDICE, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE,
  BANCO_CORRESPONDENTE, OBSERVACAO, DATA_LUCRO_PERDA, CODIGO_INDICE_LUCRO_PERDA, VALOR_LUCRO_PERDA, ID_CONTRATO,
  ID_ESPECIE_COBRANCA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE_EMITENTE, CODIGO_OBJETO_CUSTO, MANUAL, SITUACAO_APROVACAO,
  USUARIO_CRIACAO, DATA_CRIACAO)
SELECT :CHAVE, :VENCIMENTO, :VENCIMENTO, :NUMERO, SEQUENCIAL_COBRANCA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_TRANSPORTADORA,
  CODIGO_EMPENHO, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, CODIGO_TIPO_BAIXA, CODIGO_REPRESENTANTE, CODIGO_EMPRESA,
  SEQUENCIAL_TITULO_ANTERIOR, SEQUENCIAL_BORDERO, DATA_EMISSAO, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO,
  NULL, 0, ORIGEM, JUSTIFICATIVA, NULL, COMISSAO, TERMO_RESPONSABILIDADE, USUARIO_REABERTURA, DATA_REABERTURA,
  NUMERO_TITULO_BANCO, DATA_COMISSAO, ABATIMENTO, DESPESAS, NUMERO_COBRANCA, NUMERO_RECNO_DATAFLEX,
  CODIGO_REPRESENTANTE_BAIXA, SEQUENCIAL_AD, CODIGO_INDICE, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, BANCO_CORRESPONDENTE, OBSERVACAO,
  DATA_LUCRO_PERDA, CODIGO_INDICE_LUCRO_PERDA, VALOR_LUCRO_PERDA, ID_CONTRATO, ID_ESPECIE_COBRANCA,
  CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE_EMITENTE, CODIGO_OBJETO_CUSTO, MANUAL,
  CASE WHEN NVL(SITUACAO_APROVACAO, 'A') = 'A' THEN SITUACAO_APROVACAO ELSE 'P' END, TRIM(USER), SYSDATE
  FROM NORIX_FIN.TITULO_RECEBER
 WHERE SEQUENCIAL_TITULO_RECEBER = :ORIGEM)")));
        // These four parameters are what the copy doesn't take from the row :ORIGEM or from SQL
        // constants. In the approval column NVL serves the test alone: a null stays null, 'A'
        // stays 'A', and another code becomes 'P'.
        insere->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(chave);
        insere->ParamByName(QStringLiteral("VENCIMENTO"))->SetAsDateTime(vencimento);
        insere->ParamByName(QStringLiteral("NUMERO"))->SetAsString(numero);
        insere->ParamByName(QStringLiteral("ORIGEM"))->SetAsFloat(origem);
        try {
            // Title and key list entry share a transaction, so if the list can't be written the
            // title is undone too and no copy exists that the caller's list doesn't know.
            base.RunInTransaction([&] {
                insere->ExecSQL();
                InsereClausulaIn(33, chave);
            });
        } catch (...) {
            // Cleared even when earlier passes succeeded, so a caller can't take the run for a
            // complete one. The rethrow ends the loop and leaves the error to be reported further
            // up.
            v_new_sequencial = 0;
            throw;
        }
        // Set after the transaction has ended, so it doesn't name a title that was rolled back.
        v_new_sequencial = chave;
    }
    ui::MessageDlg(QStringLiteral("Parcelas geradas com sucesso !"), ui::mtWarning, {ui::mbOK});
    if (Edit1->CanFocus())
        Edit1->SetFocus();
}
