/*
 * Edits one cheque, the current row of the settlement window's Q_Cheque_Pre, so what is typed or
 * read here goes straight into that row's fields. Showing the form fills a new cheque from the
 * titles, checks that another one may be added and decides whether bank, branch, account and
 * number are typed or read. A read line, from the serial port or the code field, goes through
 * LeCheque, which cuts it into fields. Names looked up for the bank and the client are shown in
 * labels and also written to the row while it can be changed.
 */
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/serial/ParametrosLeitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Cheque.h"

// Set by the constructor to the form just built; null until one exists.
TF_Recebimento_Titulo_Cheque_Detalhe* F_Recebimento_Titulo_Cheque_Detalhe = nullptr;

namespace {

const QString ErroLeitor = QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no "
                                          "cadastro de parâmetros ou no botão \"Leitor\" desta Tela!");

// Runs a word search in the shared search form and returns the chosen value, or an invalid or null
// one that callers take as no choice. Both callers select the name first and the code second, so
// they ask for column 2. The SQL needs a :WordSearch parameter.
QVariant Pesquisa(const QString& sql, int coluna)
{
    db::TQuery* busca = F_PesquisaGlobal->Query;
    // The query is shared by other searches, so it is closed before its text is replaced.
    busca->Close();
    busca->SQL.SetText(sql);
    F_PesquisaGlobal->ResultField = coluna;
    F_PesquisaGlobal->WordSearch = true;
    return F_PesquisaGlobal->Open();
}

} // namespace

// Builds the controls and binds them to the settlement window's DS_Cheque_Pre. Both windows are
// kept by reference, so they must outlive this form.
TF_Recebimento_Titulo_Cheque_Detalhe::TF_Recebimento_Titulo_Cheque_Detalhe(core::TComponent* owner,
                                                                           TF_Recebimento_Titulo& recebimento,
                                                                           TF_Recebimento_Titulo_Cheque& cheque)
    : TF_DetailGrid2(owner), recebimento_(recebimento), janela_(cheque)
{
    SetName(QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe"));
    SetCaption(QStringLiteral("Detalhe Recebimento Cheque"));
    SetClientWidth(560);
    SetClientHeight(400);
    F_Recebimento_Titulo_Cheque_Detalhe = this;
    db::TDataSource* ds = recebimento.DS_Cheque_Pre;

    B_Configurar = CriaBotao(this, ToolBar1, QStringLiteral("B_Configurar"), QStringLiteral("Configurar"),
                             QStringLiteral("Configura o leitor de cheques"), 67, 26);
    // Starting settings only: for a reader of type "S", ConfiguraLeitor replaces them with the
    // station's own before it opens the port.
    ComPort1 = CriaComponente<serial::TComPort>(this, nullptr, QStringLiteral("ComPort1"));
    ComPort1->SetPort(QStringLiteral("COM2"));
    ComPort1->SetBaudRate(2400);
    ComPort1->SetDataBits(7);
    ComPort1->SetParity(serial::prNone);
    ComPort1->SetStopBits(serial::sbOneStopBit);
    ComPort1->SetFlowControl(serial::fcNone);
    ComDataPacket1 = CriaComponente<serial::TComDataPacket>(this, nullptr, QStringLiteral("ComDataPacket1"));
    ComDataPacket1->SetComPort(ComPort1);
    // Leaves the start and stop strings out of the packet, so LeCheque gets just the text between
    // them.
    ComDataPacket1->SetIncludeStrings(false);
    // A packet that arrives while another form is active is dropped, so it can't change the row
    // behind that form.
    ComDataPacket1->OnPacket = [this](core::TObject*, const QString& linha) {
        if (ui::Screen->ActiveForm() == this)
            LeCheque(linha);
    };
    ComLed1 = CriaComponente<serial::TComLed>(this, Panel_TopToolBar, QStringLiteral("ComLed1"));
    ComLed1->SetKind(serial::lkGreenLight);
    ComLed1->SetBounds(300, 6, 16, 16);
    ComLed1->SetShowHint(true);
    ComLed1->SetHint(QStringLiteral("Leitor Desativado"));
    ComLed1->OnChange = [this](core::TObject*, bool ligado) {
        ComLed1->SetHint(ligado ? QStringLiteral("Leitor Ativado") : QStringLiteral("Leitor Desativado"));
    };
    ComLed1->SetComPort(ComPort1);
    // An open port is closed before its settings are changed, then opened with the new ones. A
    // port that was closed before the click is opened as well.
    B_Configurar->OnClick = [this](core::TObject*) {
        try {
            if (ComPort1->Connected())
                ComPort1->Close();
            ComPort1->ShowSetupDialog();
            ComPort1->Open();
        } catch (const std::exception&) {
            // The lamp shows whether the port ended up open.
        }
    };

    // Holds the y of the next free row. The lambda below draws a row and moves top on by 26, so a
    // control added to the same row afterwards counts back: the first edit sits at 44 and its
    // label at 47, top becomes 70, and top - 26 and top - 23 give 44 and 47 again.
    int top = 44;
    const auto linha = [&](const QString& nome, const QString& caption, const QString& campo, int largura) {
        CriaLabel(this, this, QStringLiteral("Lb_") + nome, caption, 8, top + 3);
        ui::TDBEdit* e = CriaDBEdit(this, this, nome, ds, campo, 130, top, largura);
        top += 26;
        return e;
    };
    DBEdit_Banco = linha(QStringLiteral("DBEdit_Banco"), QStringLiteral("Banco"), QStringLiteral("CODIGO_BANCO"), 60);
    b_banco = CriaBotaoPesquisa(this, this, QStringLiteral("b_banco"), 192, top - 26);
    Lb_Banco = CriaLabel(this, this, QStringLiteral("Lb_NomeBanco"), QString(), 220, top - 23);
    DBEdit_Banco->OnKeyDown = ui::ClickOnF3(b_banco, true);
    // The names go into the list's row too, so that the cheques grid shows them once saved.
    DBEdit_Banco->OnExit = [this](core::TObject*) {
        const QString nome = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("NOME"),
                                                      QStringLiteral("CODIGO_BANCO"), QString(), Campo("CODIGO_BANCO")->Value())
                                 .toString();
        Lb_Banco->SetCaption(nome);
        // In browse state the row can't be written, so just the label changes.
        if (recebimento_.Q_Cheque_Pre->State() != db::dsBrowse)
            Campo("BANCO")->SetAsString(nome);
    };
    b_banco->OnClick = [this](core::TObject*) {
        const QVariant banco = Pesquisa(QStringLiteral("SELECT NOME \"Banco\", CODIGO_BANCO \"Código\" FROM NORIX_FIN.BANCO "
                                                       "WHERE UPPER(NOME) LIKE :WordSearch ORDER BY NOME"),
                                        2);
        if (!banco.isValid() || banco.isNull())
            return;
        Campo("CODIGO_BANCO")->SetValue(banco);
        // Setting the value in code doesn't leave the field, so the exit handler is called by hand
        // to fetch the bank's name.
        DBEdit_Banco->OnExit(DBEdit_Banco);
    };
    DBEdit_Agencia = linha(QStringLiteral("DBEdit_Agencia"), QStringLiteral("Agência"), QStringLiteral("CODIGO_AGENCIA"), 80);
    DBEdit_Conta = linha(QStringLiteral("DBEdit_Conta"), QStringLiteral("Conta"), QStringLiteral("NUMERO_CONTA"), 100);
    DBEdit_Cheque = linha(QStringLiteral("DBEdit_Cheque"), QStringLiteral("Cheque"), QStringLiteral("NUMERO_CHEQUE"), 100);
    DBEdit_Cliente = linha(QStringLiteral("DBEdit_Cliente"), QStringLiteral("Cliente"), QStringLiteral("CODIGO_CLIENTE"), 80);
    Lb_Cliente = CriaLabel(this, this, QStringLiteral("Lb_NomeCliente"), QString(), 220, top - 23);
    DBEdit_Cliente->OnExit = [this](core::TObject*) { MostraCliente(); };
    DBEdit_Empenho = linha(QStringLiteral("DBEdit_Empenho"), QStringLiteral("Empenho"), QStringLiteral("CODIGO_EMPENHO"), 80);
    // The row lambda names a label "Lb_" plus the edit's name. FormShow swaps this caption, so
    // renaming DBEdit_Empenho means changing this string too.
    Lb_EmpenhoCaption = Find<ui::TLabel>(QStringLiteral("Lb_DBEdit_Empenho"));
    Lb_Empenho = CriaLabel(this, this, QStringLiteral("Lb_NomeEmpenho"), QString(), 220, top - 23);
    // Two dates share this row, so it is laid out by hand and top is moved on by the same 26
    // afterwards.
    CriaLabel(this, this, QStringLiteral("Lb_VencimentoOriginal"), QStringLiteral("Vencimento Original"), 8, top + 3);
    DBDate_VencimentoOriginal = CriaComponente<ui::TDBDateEdit>(this, this, QStringLiteral("DBDate_VencimentoOriginal"));
    DBDate_VencimentoOriginal->SetBounds(130, top, 110, 21);
    DBDate_VencimentoOriginal->SetDataSource(ds);
    DBDate_VencimentoOriginal->SetDataField(QStringLiteral("VENCIMENTO_ORIGINAL"));
    DBDate_VencimentoOriginal->OnExit = [this](core::TObject*) { VencimentoExit(DBDate_VencimentoOriginal, true); };
    CriaLabel(this, this, QStringLiteral("Lb_Vencimento"), QStringLiteral("Vencimento"), 260, top + 3);
    DBDate_Vencimento = CriaComponente<ui::TDBDateEdit>(this, this, QStringLiteral("DBDate_Vencimento"));
    DBDate_Vencimento->SetBounds(340, top, 110, 21);
    DBDate_Vencimento->SetDataSource(ds);
    DBDate_Vencimento->SetDataField(QStringLiteral("VENCIMENTO"));
    DBDate_Vencimento->OnExit = [this](core::TObject*) { VencimentoExit(DBDate_Vencimento, false); };
    top += 26;
    DBEdit_Valor = linha(QStringLiteral("DBEdit_Valor"), QStringLiteral("Valor"), QStringLiteral("VALOR"), 110);
    DBEdit_Portador = linha(QStringLiteral("DBEdit_Portador"), QStringLiteral("Portador"), QStringLiteral("PORTADOR"), 250);
    DBEdit_Especie = linha(QStringLiteral("DBEdit_Especie"), QStringLiteral("Espécie"), QStringLiteral("CODIGO_ESPECIE"), 60);
    b_especie = CriaBotaoPesquisa(this, this, QStringLiteral("b_especie"), 192, top - 26);
    Lb_Especie = CriaLabel(this, this, QStringLiteral("Lb_DescricaoEspecie"), QString(), 220, top - 23);
    DBEdit_Especie->OnKeyDown = ui::ClickOnF3(b_especie, true);
    b_especie->OnClick = [this](core::TObject*) {
        const QVariant especie = Pesquisa(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\" FROM "
                                                         "NORIX_FIN.ESPECIE_TITULO WHERE UPPER(DESCRICAO) LIKE :WordSearch "
                                                         "ORDER BY DESCRICAO"),
                                          2);
        if (!especie.isValid() || especie.isNull())
            return;
        Campo("CODIGO_ESPECIE")->SetValue(especie);
        // The description is stored beside the code because FormShow fills the label from
        // DESCRICAO_ESPECIE, without a new lookup.
        Campo("DESCRICAO_ESPECIE")->SetValue(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_TITULO"), QStringLiteral("DESCRICAO"),
                                                                      QStringLiteral("CODIGO_ESPECIE"), QString(), especie));
        Lb_Especie->SetCaption(Campo("DESCRICAO_ESPECIE")->AsString());
    };
    DBEdit_CodigoBarra = linha(QStringLiteral("DBEdit_CodigoBarra"), QStringLiteral("Código Barra"), QStringLiteral("CODIGO_BARRA"), 300);
    b_codigo_barra = CriaBotaoPesquisa(this, this, QStringLiteral("b_codigo_barra"), 432, top - 26);
    // Opens the code field for one entry; CodigoBarraExit closes it again.
    b_codigo_barra->OnClick = [this](core::TObject*) {
        U_NORIX::ProtegeControle(*DBEdit_CodigoBarra, true);
        DBEdit_CodigoBarra->SetFocus();
    };
    DBEdit_CodigoBarra->OnExit = [this](core::TObject*) { CodigoBarraExit(); };
    FirstTabField = DBEdit_Banco;
}

db::TField* TF_Recebimento_Titulo_Cheque_Detalhe::Campo(const char* nome) const
{
    return recebimento_.Q_Cheque_Pre->FieldByName(QLatin1String(nome));
}

// Works in three steps: fills a new cheque from the titles, decides whether another cheque is
// allowed, then chooses between typing and the reader. The second step may close the form and
// return, so the port isn't opened for a cheque that is refused.
void TF_Recebimento_Titulo_Cheque_Detalhe::FormShow(core::TObject* Sender)
{
    FirstTabField = DBEdit_Banco;
    TF_DetailGrid2::FormShow(Sender);
    Lb_EmpenhoCaption->SetCaption(U_NORIX::LeConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt() != 0
                                      ? QStringLiteral("Conta Contábil")
                                      : QStringLiteral("Empenho"));
    db::TQuery* cheques = recebimento_.Q_Cheque_Pre;
    db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
    // "N" marks a new cheque. Its client and Empenho come from the title row the settlement window
    // stands on, and the titles' total is suggested as its value only when mostra_valor is set.
    if (janela_.operacao == QLatin1String("N")) {
        if (cheques->State() == db::dsBrowse)
            cheques->Edit();
        Campo("CODIGO_CLIENTE")->SetValue(w->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
        Campo("CODIGO_EMPENHO")->SetValue(w->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
        Campo("NUMERO_COBRANCA")->SetAsInteger(0);
        if (mostra_valor)
            Campo("VALOR")->SetAsFloat(janela_.TotalTitulos());
    }
    Lb_Empenho->SetCaption(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_GER.EMPENHO"), QStringLiteral("DESCRICAO"),
                                                    QStringLiteral("CODIGO_EMPENHO"), QString(), Campo("CODIGO_EMPENHO")->Value())
                               .toString());
    MostraCliente();
    Lb_Especie->SetCaption(Campo("DESCRICAO_ESPECIE")->AsString());
    // With 3 titles and v_total_cheques_inserido at 1, both tests fail: a row being inserted is
    // cancelled and the form closes, while an existing cheque stays open for changes with B_Novo
    // disabled.
    if (w->RecordCount() < 2 || recebimento_.v_total_cheques_inserido < 1) {
        janela_.b_adiciona->SetEnabled(true);
        B_Novo->SetEnabled(true);
    } else if (cheques->State() == db::dsInsert) {
        // Several titles are paid by one cheque only.
        cheques->Cancel();
        janela_.b_adiciona->SetEnabled(false);
        Close();
        return;
    } else {
        B_Novo->SetEnabled(false);
    }
    utiliza_leitor_cheque = U_NORIX::LeConfiguracao(QStringLiteral("UTILIZA_LEITOR_CHEQUE")).toInt();
    const bool leitor = utiliza_leitor_cheque == 1;
    B_Configurar->SetVisible(leitor);
    ComLed1->SetVisible(leitor);
    // With a reader these four fields are closed to typing, since LeCheque fills them.
    for (ui::TDBEdit* e : {DBEdit_Banco, DBEdit_Agencia, DBEdit_Conta, DBEdit_Cheque})
        U_NORIX::ProtegeControle(*e, !leitor);
    b_banco->SetEnabled(!leitor);
    if (!leitor) {
        U_NORIX::ProtegeControle(*DBEdit_CodigoBarra, false);
        b_codigo_barra->SetEnabled(false);
        return;
    }
    try {
        ConfiguraLeitor();
        // For type "L" the code field stays open for typing and the button isn't needed; for other
        // types the field is closed until the button opens it.
        const bool digitado = Tipo_Leitor == QLatin1String("L");
        U_NORIX::ProtegeControle(*DBEdit_CodigoBarra, digitado);
        b_codigo_barra->SetEnabled(!digitado);
    } catch (const std::exception&) {
        // When the reader can't be set up, the line can still be typed into the code field. The
        // disabled button also tells CodigoBarraExit to leave the field open.
        U_NORIX::ProtegeControle(*DBEdit_CodigoBarra, true);
        b_codigo_barra->SetEnabled(false);
    }
    if (DBEdit_CodigoBarra->CanFocus())
        DBEdit_CodigoBarra->SetFocus();
}

// Looks up the client's name for the label and, outside browse state, keeps it in the row's
// CLIENTE as well.
void TF_Recebimento_Titulo_Cheque_Detalhe::MostraCliente()
{
    const QString nome = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                  QStringLiteral("CODIGO_CLIENTE"), QString(), Campo("CODIGO_CLIENTE")->Value())
                             .toString();
    Lb_Cliente->SetCaption(nome);
    if (recebimento_.Q_Cheque_Pre->State() != db::dsBrowse)
        Campo("CLIENTE")->SetAsString(nome);
}

// Reads the settings stored for the current company and this computer, and opens the port only for
// type "S". Tipo_Leitor is set before the early return because FormShow tests it afterwards.
// Without a settings row the port isn't touched.
void TF_Recebimento_Titulo_Cheque_Detalhe::ConfiguraLeitor()
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ParametroLeitor"), QStringLiteral(
        R"(SELECT TIPO_LEITOR, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR,
       CONTROLE_FLUXO_LEITOR
  FROM NORIX_PCP.PARAMETRO_BALANCA WHERE CODIGO_EMPRESA = :EMPRESA AND ESTACAO = :ESTACAO)")));
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(U_NORIX::EmpresaAtual());
    // The computer's name is searched in upper case, so ESTACAO must be stored that way to match.
    q->ParamByName(QStringLiteral("ESTACAO"))->SetAsString(U_NORIX::NomeComputadorCliente().toUpper());
    q->Open();
    Tipo_Leitor = q->FieldByName(QStringLiteral("TIPO_LEITOR"))->AsString();
    if (q->IsEmpty() || Tipo_Leitor != QLatin1String("S"))
        return;
    try {
        if (ComPort1->Connected())
            ComPort1->Close();
        const auto c = [&](const char* nome) { return q->FieldByName(QLatin1String(nome))->Value(); };
        serial::AplicaParametrosLeitor(*ComPort1, {c("PORTA_LEITOR"), c("BITS_SEGUNDOS_LEITOR"), c("BITS_DADOS_LEITOR"),
                                                   c("BITS_PARADA_LEITOR"), c("PARIDADE_LEITOR"), c("CONTROLE_FLUXO_LEITOR")});
        ComDataPacket1->SetStartString(QStringLiteral("\x02<"));
        ComDataPacket1->SetStopString(QStringLiteral(":\x03"));
        ComPort1->Open();
    } catch (const std::exception&) {
        ui::MessageDlg(ErroLeitor, ui::mtError, {ui::mbOK});
        // Rethrown after the message so that FormShow falls back to the code field.
        throw;
    }
}

// Positions of the cleaned 30-character line: bank 1-3, branch 4-7, cheque 12-17, account 24-29.
void TF_Recebimento_Titulo_Cheque_Detalhe::LeCheque(const QString& linha)
{
    try {
        const QString cmc7 = Rotinas::RemoveCaracteres(linha).trimmed();
        db::TQuery* cheques = recebimento_.Q_Cheque_Pre;
        // The fields below can be written only while the row is being edited or inserted.
        if (cheques->State() == db::dsBrowse)
            cheques->Edit();
        Campo("CODIGO_BANCO")->SetAsString(cmc7.mid(0, 3));
        // Must follow the bank code, because the handler looks the name up by it.
        DBEdit_Banco->OnExit(DBEdit_Banco);
        Campo("CODIGO_AGENCIA")->SetAsString(cmc7.mid(3, 4));
        Campo("NUMERO_CHEQUE")->SetAsString(cmc7.mid(11, 6));
        Campo("NUMERO_CONTA")->SetAsString(cmc7.mid(23, 6));
        Campo("CODIGO_BARRA")->SetAsString(cmc7);
        // The line carries no dates, so the user goes on from there.
        if (DBDate_VencimentoOriginal->Enabled() && DBDate_VencimentoOriginal->CanFocus())
            DBDate_VencimentoOriginal->SetFocus();
    } catch (const std::exception&) {
        ui::MessageDlg(QStringLiteral("Erro na leitura do cheque!"), ui::mtError, {ui::mbOK});
    }
}

// Passes a typed line to LeCheque and, for a row being inserted, insists on 30 characters after
// cleaning: 29 or 31 are refused, focus returns to the field and Abort ends the handler. An empty
// field passes.
void TF_Recebimento_Titulo_Cheque_Detalhe::CodigoBarraExit()
{
    const QString texto = DBEdit_CodigoBarra->Text().trimmed();
    if (utiliza_leitor_cheque == 1 && !DBEdit_CodigoBarra->ReadOnly() && !texto.isEmpty())
        LeCheque(texto);
    if (recebimento_.Q_Cheque_Pre->State() == db::dsInsert && !texto.isEmpty() && Rotinas::RemoveCaracteres(texto).size() != 30) {
        ui::MessageDlg(QStringLiteral("Quantidade de caracteres inválida para o código de barras !"), ui::mtError, {ui::mbOK});
        DBEdit_CodigoBarra->SetFocus();
        core::Abort();
    }
    if (b_codigo_barra->Enabled())
        U_NORIX::ProtegeControle(*DBEdit_CodigoBarra, false);
}

// Refuses a date before today. An empty date reads as 0 and passes, and today itself is accepted:
// if today is day 45000, 44999 is refused and 45000 goes through.
void TF_Recebimento_Titulo_Cheque_Detalhe::VencimentoExit(ui::TDBDateEdit* data, bool original)
{
    // On an existing cheque nothing is checked or copied, so a due date already set isn't
    // overwritten.
    if (original && recebimento_.Q_Cheque_Pre->State() != db::dsInsert)
        return;
    const double dia = data->Date().value;
    if (dia != 0 && dia < core::Date().value) {
        ui::MessageDlg(QStringLiteral("Data de vencimento não pode ser menor que a data atual!"), ui::mtError, {ui::mbOK});
        data->SetFocus();
        core::Abort();
    }
    if (original)
        Campo("VENCIMENTO")->SetValue(Campo("VENCIMENTO_ORIGINAL")->Value());
}

// The client label isn't bound to the row, so it is cleared by hand once the base has saved.
void TF_Recebimento_Titulo_Cheque_Detalhe::Grava()
{
    TF_DetailGrid2::Grava();
    Lb_Cliente->SetCaption(QString());
}

// FormShow tests operacao before it fills in a new cheque, so it is set before the base starts the
// record.
void TF_Recebimento_Titulo_Cheque_Detalhe::B_NovoClick(core::TObject* Sender)
{
    janela_.operacao = QStringLiteral("N");
    TF_DetailGrid2::B_NovoClick(Sender);
}
