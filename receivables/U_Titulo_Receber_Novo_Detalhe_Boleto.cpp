/*
 * Builds the window that takes a base date, a choice of document value and a justification, and
 * has a boleto made for one receivable title. The caller hands over the title with
 * setSequencialTitulo before showing the window, since FormShow and the later actions read it.
 * Preview and print both run through Gera, while sending has its own path; all three share
 * NovoBoletoGerado, so a boleto already made here is reused. When the list drives the window for
 * several titles, Gera closes it by itself and reports failures to the list instead of raising
 * them.
 */
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"

#include "boletos/U_EdocImpressaoBoleto.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

using namespace U_NORIX;

// Lays out the controls by hand and creates the query and the issue engine once; the values that
// depend on the title are filled in later, by setSequencialTitulo and FormShow.
TF_Titulo_Receber_Novo_Detalhe_Boleto::TF_Titulo_Receber_Novo_Detalhe_Boleto(core::TComponent* owner)
    : TF_Print_Form5(owner)
{
    SetName(QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Boleto"));
    SetCaption(QStringLiteral("Impressão Boleto"));
    SetClientWidth(440);
    SetClientHeight(260);
    ui::TPanel* painel = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alClient, 0);
    CriaLabel(this, painel, QStringLiteral("Lb_DataBase"), QStringLiteral("Data Base"), 12, 10);
    edtDataBase = CriaDateEdit<ui::TDateEdit>(this, painel, QStringLiteral("edtDataBase"), 12, 26, 110);
    rdgValorDocumento = CriaComponente<ui::TRadioGroup>(this, painel, QStringLiteral("rdgValorDocumento"));
    rdgValorDocumento->SetBounds(140, 6, 280, 76);
    rdgValorDocumento->SetCaption(QStringLiteral("Valor Documento"));
    // The order matters: the item index goes to the engine as it is, and index 2, "Valor
    // Atualizado", is what the date rules in rdgValorDocumentoClick and Gera test for.
    for (const char* v : {"Valor Original", "Valor Em Aberto", "Valor Atualizado"})
        rdgValorDocumento->Items()->Add(QString::fromUtf8(v));
    rdgValorDocumento->SetItemIndex(0);
    rdgValorDocumento->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe_Boleto::rdgValorDocumentoClick);
    CriaLabel(this, painel, QStringLiteral("Lb_Justificativa"), QStringLiteral("Justificativa"), 12, 88);
    mmJustificativa = CriaComponente<ui::TMemo>(this, painel, QStringLiteral("mmJustificativa"));
    mmJustificativa->SetBounds(12, 104, 408, 90);
    // Only a starting state for the button, as FormShow shows or hides it again according to the
    // parameters of the title's company.
    B_Envia->SetVisible(true);
    B_Envia->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe_Boleto::B_EnviaClick);
    B_Exportar->SetVisible(false);
    // The parameters are reached through the title's own company, so two titles of different
    // companies can give different answers about e-mail.
    qryParametrosFinanceiro = CriaQuery(this, QStringLiteral("qryParametrosFinanceiro"), QStringLiteral(R"(SELECT P.ENVIAR_EMAIL_BOLETO
  FROM NORIX_FIN.TITULO_RECEBER TR
  JOIN NORIX_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = TR.CODIGO_EMPRESA
 WHERE TR.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER)"));
    // The issue engine of this window, alive as long as it is.
    ImpressaoBoleto = core::Create<TF_eDocImpressaoBoleto>(this);
    if (F_Titulo_Receber_Novo_Detalhe)
        F_Titulo_Receber_Novo_Detalhe->vMostrouTelaImpressaoBoleto = false;
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::setSequencialTitulo(double vSequencialTitulo)
{
    SequencialTitulo = vSequencialTitulo;
    // Clearing first keeps the selection to this one title; without it, a window used again would
    // add each new title to the earlier ones.
    LimpaClausulaIn(10);
    InsereClausulaIn(10, vSequencialTitulo);
    // The boleto the user sees the title with: one another station stores before the user asks
    // is shown, not drawn again.
    ImpressaoBoleto->LembraBoletoVisto(vSequencialTitulo);
}

// The read-only state set here is more than appearance: FormShow fills the date, and Gera demands
// date and justification, only while the field is editable. Unlocking proposes the current date
// and locking empties the field, so no old date stays behind.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::ProtegeDataBase(bool editavel)
{
    edtDataBase->SetReadOnly(!editavel);
    edtDataBase->SetColor(editavel ? ui::clWindow : ui::clBtnFace);
    edtDataBase->SetTabStop(editavel);
    if (editavel)
        edtDataBase->SetDate(core::TDateTime(DataHoraServidor().dateOnly()));
    else
        edtDataBase->SetText(QString());
}

// Works inversely to its argument: true locks the date and the value choice, false opens them.
// Either way the choice returns to "Valor Original", and the justification is left as it is.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::habilitaOpcaoValorDocumento(bool habilitar)
{
    ProtegeDataBase(!habilitar);
    rdgValorDocumento->SetItemIndex(0);
    rdgValorDocumento->SetEnabled(!habilitar);
}

// Here true opens the fields, the opposite of habilitaOpcaoValorDocumento, and the justification
// follows along with the date and the value choice.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::HabilitaDesabilitaComponentes(bool habilitar)
{
    ProtegeDataBase(habilitar);
    rdgValorDocumento->SetItemIndex(0);
    rdgValorDocumento->SetEnabled(habilitar);
    mmJustificativa->SetEnabled(habilitar);
    mmJustificativa->SetColor(habilitar ? ui::clWindow : ui::clBtnFace);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::FormShow(core::TObject* Sender)
{
    TF_Print_Form5::FormShow(Sender);
    // A locked date must stay empty, so only an editable one is set to the current date at each
    // showing.
    if (!edtDataBase->ReadOnly())
        edtDataBase->SetDate(core::TDateTime(DataHoraServidor().dateOnly()));
    mmJustificativa->Lines()->Clear();
    rdgValorDocumento->SetItemIndex(0);
    qryParametrosFinanceiro->Close();
    qryParametrosFinanceiro->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(SequencialTitulo);
    qryParametrosFinanceiro->Open();
    // A title whose company has no parameter row counts as not sending e-mail, the same as a value
    // other than 1.
    const bool email = !qryParametrosFinanceiro->IsEmpty()
                       && qryParametrosFinanceiro->FieldByName(QStringLiteral("ENVIAR_EMAIL_BOLETO"))->AsInteger() == 1;
    B_Envia->SetEnabled(email);
    B_Envia->SetVisible(email);
}

// Choosing the updated value proposes the earliest base date that Gera will accept for it; the
// other two choices leave the date as typed.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::rdgValorDocumentoClick(core::TObject*)
{
    if (rdgValorDocumento->ItemIndex() != 2 || !F_Titulo_Receber_Novo)
        return;
    const core::TDateTime hoje(DataHoraServidor().dateOnly());
    const core::TDateTime original =
        F_Titulo_Receber_Novo->Q_Titulo_Receber->FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"))->AsDateTime();
    // The later of the two dates wins: due on the 20th with today the 15th gives the 20th, while
    // due on the 10th gives the 15th.
    edtDataBase->SetDate(original.value >= hoje.value ? original : hoje);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_VisualizaClick(core::TObject*) { Gera(true); }
void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_ImprimeClick(core::TObject*) { Gera(false); }

// Checks the entry, hands the choices to the list, then makes the boleto or shows again the one
// made here. The run flag decides how it ends: a run closes the window on success and on failure,
// otherwise the window stays open and errors go up to the caller.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::Gera(bool visualizar)
{
    TF_Titulo_Receber_Novo_Detalhe* detalhe = F_Titulo_Receber_Novo_Detalhe;
    TF_Titulo_Receber_Novo* lista = F_Titulo_Receber_Novo;
    const bool corrida = ImpressaoBoletoPelaTelaTituloReceber;
    ImpressaoBoleto->ImpressaoBoletoPelaTelaTituloReceber = corrida;
    // In a run each call must make a boleto of its own, so the mark left by the previous title is
    // dropped.
    if (corrida)
        NovoBoletoGerado = false;
    const QString justificativa = mmJustificativa->Lines()->Text().trimmed();
    // A locked date skips both checks. The justification is measured after trimming, so ten blanks
    // count as zero characters and are refused.
    if (!edtDataBase->ReadOnly()) {
        QString aviso;
        if (edtDataBase->Date().value == 0)
            aviso = QStringLiteral("ATENÇÃO: É necessário informar a Data Base. Por favor verifique.");
        else if (justificativa.size() < 10)
            aviso = QStringLiteral("ATENÇÃO: A justificativa deverá conter ao menos dez (10) caracteres. Por favor verifique.");
        if (!aviso.isEmpty()) {
            ui::MessageDlg(aviso, ui::mtWarning, {ui::mbOK});
            return;
        }
    }
    // The list keeps a copy of the choices, written before the engine is called.
    if (lista) {
        lista->ImprimeVisualiza = visualizar ? QStringLiteral("V") : QStringLiteral("I");
        lista->ImpressaoBoletoDataBase = edtDataBase->Date();
        lista->ImpressaoBoletoJustificativa = justificativa;
        lista->ImpressaoBoletoValorDocumento = rdgValorDocumento->ItemIndex();
    }
    ImpressaoBoleto->Imprimir = visualizar ? 0 : 1;
    try {
        if (rdgValorDocumento->ItemIndex() == 2) {
            // The time of day is cut off because the dates are compared as numbers; with it, a
            // base date of today would count as earlier than now.
            const core::TDateTime hoje(DataHoraServidor().dateOnly());
            const core::TDateTime original = lista ? lista->Q_Titulo_Receber->FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"))->AsDateTime()
                                                   : hoje;
            const double base = edtDataBase->Date().value;
            QString aviso;
            // The base date may not fall before the later of the original due date and today. With
            // today the 15th, a title due on the 20th refuses the 19th and accepts the 20th; one
            // due on the 10th refuses the 14th and accepts the 15th. Without the list, today
            // stands in for the due date.
            if (original.value >= hoje.value && base < original.value)
                aviso = QStringLiteral("A Data Base não pode ser menor que a data de vencimento!");
            else if (original.value < hoje.value && base < hoje.value)
                aviso = QStringLiteral("A Data Base não pode ser menor que a data corrente!");
            if (!aviso.isEmpty()) {
                ui::MessageDlg(aviso, ui::mtInformation, {ui::mbOK});
                // Leaves before the engine is reached, so a refused date makes no boleto.
                core::Abort();
            }
        }
        // The engine draws the boleto, or has the registration service make it for the accounts
        // registered there; a boleto made in this window is shown again rather than remade.
        if (NovoBoletoGerado)
            ImpressaoBoleto->ImprimeBoletoGerado(SequencialTitulo, visualizar);
        else
            NovoBoletoGerado = ImpressaoBoleto->GerarBoleto(QStringLiteral("M"), visualizar ? QStringLiteral("V") : QStringLiteral("I"),
                                                            rdgValorDocumento->ItemIndex(), edtDataBase->Date(), justificativa,
                                                            true, true, false);
        if (detalhe)
            detalhe->AbreBoletos();
        // The boleto now exists with the chosen value, and a further preview or print shows that
        // same one, so the choice is closed.
        rdgValorDocumento->SetEnabled(false);
        if (corrida) {
            if (detalhe)
                detalhe->vErroHomologacao = ImpressaoBoleto->VDivergenciaHomologacao;
            Close();
        }
    } catch (const std::exception& e) {
        // Outside a run the user is at the window and gets the error directly. In a run it is
        // recorded against the title and the window closes, so that one failing title does not
        // raise into the list's run.
        if (!corrida)
            throw;
        if (detalhe)
            detalhe->vErroHomologacao = ImpressaoBoleto->VDivergenciaHomologacao;
        if (lista) {
            // The library's own exceptions carry their message as a QString; the text of other
            // exceptions is decoded from UTF-8.
            auto* nosso = dynamic_cast<const core::Exception*>(&e);
            lista->InsereInconsistencia(SequencialTitulo, nosso ? nosso->message() : QString::fromUtf8(e.what()));
        }
        Close();
    }
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_EnviaClick(core::TObject*)
{
    if (!B_Envia->Enabled())
        return;
    // With a boleto already made here, only the notification is generated, and the date and
    // justification are not asked for again.
    if (NovoBoletoGerado) {
        if (ImpressaoBoleto->GerarNotificacaoEnvioBoleto(SequencialTitulo, true))
            ui::MessageDlg(QStringLiteral("Notificação de Envio de E-mail gerado com sucesso!"), ui::mtInformation, {ui::mbOK});
        else
            ui::MessageDlg(QStringLiteral("Não foi possível gerar a notificação. Verifique se o email do destinatário para o "
                                          "tipo Financeiro está preenchido!"),
                           ui::mtError, {ui::mbOK});
        return;
    }
    const QString justificativa = mmJustificativa->Lines()->Text().trimmed();
    if (edtDataBase->Date().value == 0) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: É necessário informar a Data Base. Por favor verifique."), ui::mtWarning, {ui::mbOK});
        return;
    }
    if (justificativa.size() < 10) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: Ajustificativa deverá conter ao menos dez (10) caracteres. Por favor verifique."),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    // The engine queues the e-mail of a boleto it makes for sending: asking again would send it twice.
    const auto armazenados = [this] {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Armazenados"), QStringLiteral(
            "SELECT COUNT(*) QTDE FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO")));
        q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(SequencialTitulo);
        q->Open();
        return q->FieldByName(QStringLiteral("QTDE"))->AsInteger();
    };
    // GerarBoleto's result is used here for the message about the e-mail, so whether a boleto was
    // stored is found by counting the title's rows before and after. Going from 2 to 3 means a new
    // one; staying at 2 ends the action without a message.
    const int antes = armazenados();
    const bool enviado = ImpressaoBoleto->GerarBoleto(QStringLiteral("M"), QStringLiteral("N"), rdgValorDocumento->ItemIndex(),
                                                      edtDataBase->Date(), justificativa, true, true, false);
    NovoBoletoGerado = armazenados() > antes;
    if (!NovoBoletoGerado)
        return;
    // The detail window's list is refreshed even when the e-mail failed, because the boleto itself
    // has been stored.
    if (F_Titulo_Receber_Novo_Detalhe)
        F_Titulo_Receber_Novo_Detalhe->AbreBoletos();
    if (enviado)
        ui::MessageDlg(QStringLiteral("Notificação de Envio de E-mail gerado com sucesso!"), ui::mtInformation, {ui::mbOK});
    else
        ui::MessageDlg(QStringLiteral("Falha ao gerar Notificação de Envio de E-mail."), ui::mtError, {ui::mbOK});
}
