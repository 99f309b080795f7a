// Closing and reopening the invoice. Closing asks the server to validate it: without divergences it
// goes into emission ('G'), or straight to emitted ('I') with its NF-e authorised when the category
// transmits the NF-e outside the system; with them it stays open and the divergences are shown. Such
// an emitted invoice is cancelled here through the NF-e package of the server.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

void Executa(db::TQuery* q)
{
    q->Database()->RunInTransaction([&] { q->ExecSQL(); });
}


// Reopening, cancelling and releasing change an invoice: never without the update right.
void ExigeDireitoAlteracao(bool semDireito)
{
    if (semDireito) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para alterar o registro!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
}

} // namespace

void TF_Nota_Avulsa_Detalhe::Fechar1Click(core::TObject* Sender)
{
    b_conferir_nota->Click();
}

void TF_Nota_Avulsa_Detalhe::b_conferir_notaClick(core::TObject* Sender)
{
    db::TDataSet* n = Nota();
    if (b_conferir_nota->Caption() == QLatin1String("Fec&har")) {
        if (EmEdicao()) {
            Grava();
            EditaNota();
        }
        // Read now: a close without divergences ends the window, and the list reopens under it.
        const QVariant chave = Chave();
        const double frete = n->FieldByName(QStringLiteral("FRETE"))->AsFloat();
        Verifica_Divergencias();
        if (frete > 0) {
            auto q = Comando(QStringLiteral("BEGIN NORIX_MAT.PKG_ITEM_NOTA_SERVICO.RATEIO_VALOR_FRETE(:SEQUENCIAL_NOTA); END;"));
            q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(chave);
            Executa(q.get());
        }
        return;
    }
    const QString situacao = n->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    // A cancelled or denied NF-e back in typing could be sent again under its number.
    if (situacao == QLatin1String("C") || situacao == QLatin1String("R")) {
        ui::MessageDlg(QStringLiteral("Nota fiscal cancelada ou denegada não pode ser reaberta!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    ExigeDireitoAlteracao(NO_Update || consulta_);
    EditaNota();
    n->FieldByName(QStringLiteral("SITUACAO"))->Clear();
    n->FieldByName(QStringLiteral("SITUACAO_NOTA"))->SetValue(QStringLiteral("P"));
    Grava();
    EditaNota();
    AtivaDesativaTela(true);
}

void TF_Nota_Avulsa_Detalhe::Verifica_Divergencias()
{
    db::TDataSet* n = Nota();
    auto valida = Comando(QStringLiteral("BEGIN NORIX_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA_AVULSA(:SEQUENCIAL_NOTA); END;"));
    valida->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(Chave());
    // The validation makes the invoice's NF-e record: never for one another station has closed or
    // cancelled meanwhile.
    valida->Database()->RunInTransaction([&] {
        ExigeSituacaoComoLida();
        valida->ExecSQL();
    });
    const int divergencias = BuscaValorCampo(QStringLiteral("NORIX_MAT.NOTA_SAIDA_DIVERGENCIA"), QStringLiteral("COUNT(1)"),
                                             QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), QString(), Chave())
                                 .toInt();
    EditaNota();
    if (divergencias == 0) {
        const QString situacao = NFeTrasmitidaForaSistema() ? QStringLiteral("I") : QStringLiteral("G");
        n->FieldByName(QStringLiteral("SITUACAO"))->SetValue(situacao);
        n->FieldByName(QStringLiteral("SITUACAO_NOTA"))->SetValue(situacao);
        Grava();
        AutorizaNFeForaSistema();
        Close();
        return;
    }
    n->FieldByName(QStringLiteral("SITUACAO_NOTA"))->SetValue(QStringLiteral("D"));
    Grava();
    EditaNota();
    ReabrePelaNota(Q_Divergencias);
    PageControl1->SetActivePage(TabSheet5);
}

void TF_Nota_Avulsa_Detalhe::AutorizaNFeForaSistema()
{
    if (!NFeTrasmitidaForaSistema())
        return;
    db::TDataSet* n = Nota();
    auto q = Comando(QStringLiteral(R"(UPDATE /*PRG #4486*/ NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A'
 WHERE SEQUENCIAL_NOTA = :SEQUENCIAL_NOTA AND SERIE = :SERIE AND CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO AND TIPO_DOCUMENTO = 1)"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(Chave());
    q->ParamByName(QStringLiteral("SERIE"))->SetValue(n->FieldByName(QStringLiteral("SERIE"))->AsString());
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q->ParamByName(QStringLiteral("NUMERO_DOCUMENTO"))->SetValue(n->FieldByName(QStringLiteral("NOTA_SAIDA"))->Value());
    Executa(q.get());
}

void TF_Nota_Avulsa_Detalhe::B_CancelaClick(core::TObject* Sender)
{
    ExigeDireitoAlteracao(NO_Update || consulta_);
    if (ui::MessageDlg(QStringLiteral("Deseja Cancelar a Nota Fiscal?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    if (b_conferir_nota->Caption() == QLatin1String("Fec&har"))
        b_conferir_nota->Click();
    auto q = Comando(QStringLiteral("SELECT /*PRG #4486*/ ID_NOTA_FISCAL, SITUACAO FROM NORIX_MAT.NOTA_SAIDA\n"
                                    " WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(Chave());
    q->Open();
    if (q->IsEmpty())
        return;
    // Only an emitted invoice of a category that transmits outside the system is cancelled here.
    if (q->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("I") || !NFeTrasmitidaForaSistema()) {
        ui::MessageDlg(QStringLiteral("Somente a nota fiscal emitida fora do sistema pode ser cancelada aqui!"),
                       ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    cancelarNfeSistema(q->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger(), DataHoraServidor());
}

void TF_Nota_Avulsa_Detalhe::cancelarNfeSistema(int idNotaFiscal, core::TDateTime data_cancelamento)
{
    auto q = Comando(QStringLiteral(R"(BEGIN
  NORIX.PKG_NORIX.SET_USUARIO(USER);
  norix_nfe.pkg_nota_fiscal.cancelar_nfe(:id_nota_fiscal, :reimprime_nota, :justificativa, :data_cancelamento,
                                         :motivo_cancelamento, :id_recepcao_fisica, :sequencia_pedido_destino);
END;)"));
    q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetValue(idNotaFiscal);
    q->ParamByName(QStringLiteral("reimprime_nota"))->SetValue(0);
    q->ParamByName(QStringLiteral("justificativa"))->SetValue(QStringLiteral("Erro na Digitação da Nota Fiscal"));
    q->ParamByName(QStringLiteral("data_cancelamento"))->SetValue(QVariant::fromValue(data_cancelamento));
    for (const char* vazio : {"motivo_cancelamento", "id_recepcao_fisica", "sequencia_pedido_destino"}) {
        db::TParam* p = q->ParamByName(QLatin1String(vazio));
        p->DataType = db::ftString;
        p->SetValue(QString());
    }
    try {
        Executa(q.get());
    } catch (const core::Exception& e) {
        throw core::Exception(e.message());
    }
    Close();
}
