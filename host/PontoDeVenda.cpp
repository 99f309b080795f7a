/*
 * Shows the coupons of a company's till and runs the electronic document operations on the
 * selected one. The constructor builds the controls and leaves the operations disabled until the
 * configure button has passed company, till and connection to eDoc and opened the list. An
 * operation button then goes through operacao, which hands its action the coupon's id and access
 * key, reports exceptions and reopens the list. The host function supplies the till's connection,
 * which must be set before the user can configure.
 */
#include "host/PontoDeVenda.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "host/LibraryWindow.h"
#include "host/PluginHost.h"
#include "core/TDateTime.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/db/DBGrids.h"

namespace {

// A till number of 0 or null lists the coupons of all the company's tills, since 0 IN (0, ...)
// holds for any row. With 3, the test becomes 3 IN (0, SEQUENCIAL_PDV) and only till 3 remains.
const QString kCupons = QStringLiteral(R"(SELECT C.ID_CUPOM, C.NUMERO_CUPOM, C.SERIE, C.SITUACAO, C.TIPO_CUPOM,
       C.TIPO_EMISSAO_NFCE, C.CHAVE_ACESSO, C.NUMERO_PROTOCOLO, C.EMAIL, C.CPF
  FROM NORIX_PDV.CUPOM C
 WHERE C.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND NVL(:SEQUENCIAL_PDV, 0) IN (0, C.SEQUENCIAL_PDV)
 ORDER BY C.ID_CUPOM)");

QString msg(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// The button actions capture the window and read its members at the click, so mmFita, Q_Cupons and
// eDoc may be created after the buttons. ConexaoPDV is not used here; the caller sets it once the
// window exists.
TF_PontoDeVenda::TF_PontoDeVenda(core::TComponent* owner, int empresa, double sequencialPDV) : TF_Single_Form5(owner)
{
    SetName(QStringLiteral("F_PontoDeVenda"));
    SetCaption(QStringLiteral("Ponto de Venda - Cupons"));
    Font()->SetColor(ui::clWindowText);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(1100);
    SetClientHeight(680);

    auto* topo = CriaPainel(this, this, QStringLiteral("PnlConfiguracao"), ui::alTop, 64);
    CriaLabel(this, topo, QStringLiteral("LblEmpresa"), QStringLiteral("Empresa"), 8, 6);
    EdtEmpresa = CriaComponente<ui::TEdit>(this, topo, QStringLiteral("EdtEmpresa"));
    EdtEmpresa->SetBounds(8, 24, 60, 21);
    EdtEmpresa->SetText(QString::number(empresa));
    CriaLabel(this, topo, QStringLiteral("LblPDV"), QStringLiteral("PDV"), 76, 6);
    EdtPDV = CriaComponente<ui::TEdit>(this, topo, QStringLiteral("EdtPDV"));
    EdtPDV->SetBounds(76, 24, 50, 21);
    // Fixed notation without decimals: the default format would turn 1234567 into 1.23457e+06.
    EdtPDV->SetText(QString::number(sequencialPDV, 'f', 0));
    CriaLabel(this, topo, QStringLiteral("LblConexao"), QStringLiteral("Conexão"), 134, 6);
    ComboConexao = CriaComponente<ui::TComboBox>(this, topo, QStringLiteral("ComboConexao"));
    ComboConexao->SetBounds(134, 24, 190, 21);
    ComboConexao->SetStyle(ui::csDropDownList);
    // tipoConexao goes by the position in this list, so the order of the two entries must not
    // change.
    ComboConexao->Items()->Add(QStringLiteral("Conexão do PDV"));
    ComboConexao->Items()->Add(QStringLiteral("Conexão compartilhada"));
    ComboConexao->SetItemIndex(0);
    BtnConfigurar = CriaComponente<ui::TButton>(this, topo, QStringLiteral("BtnConfigurar"));
    BtnConfigurar->SetCaption(QStringLiteral("Configurar"));
    BtnConfigurar->SetBounds(332, 22, 90, 25);
    BtnConfigurar->OnClick = ui::Method(this, &TF_PontoDeVenda::BtnConfigurarClick);
    CriaLabel(this, topo, QStringLiteral("LblForma"), QStringLiteral("Tipo de emissão"), 436, 6);
    ComboForma = CriaComponente<ui::TComboBox>(this, topo, QStringLiteral("ComboForma"));
    ComboForma->SetBounds(436, 24, 190, 21);
    ComboForma->SetStyle(ui::csDropDownList);
    // formaEmissao goes by position, not by the number in the text: position 1 means code 9 and
    // position 2 means code 5. Reordering the entries requires changing its switch.
    ComboForma->Items()->Add(QStringLiteral("1 - Normal"));
    ComboForma->Items()->Add(QStringLiteral("9 - Contingência offline"));
    ComboForma->Items()->Add(QStringLiteral("5 - Contingência FS-DA"));
    ComboForma->SetItemIndex(0);
    CriaLabel(this, topo, QStringLiteral("LblMotivo"), QStringLiteral("Motivo da contingência"), 634, 6);
    ComboMotivo = CriaComponente<ui::TComboBox>(this, topo, QStringLiteral("ComboMotivo"));
    ComboMotivo->SetBounds(634, 24, 250, 21);
    LblStatus = CriaLabel(this, topo, QStringLiteral("LblStatus"), QString(), 8, 48);

    // The operations in two columns beside the coupons.
    auto* botoes = CriaPainel(this, this, QStringLiteral("PnlOperacoes"), ui::alRight);
    botoes->SetWidth(256);
    int botoesCriados = 0;
    // Creates the next button of the grid and sends its click through operacao. Places fill left
    // to right, then down: the fifth button has count 4, so it sits at x = 8 and y = 6 + 2 * 29 =
    // 64, and the sixth beside it at x = 130. The action is copied into the handler because it
    // must outlive the constructor.
    const auto botao = [&](const char* nome, const char* legenda, const std::function<void(double, const QString&)>& acao) {
        auto* b = CriaComponente<ui::TButton>(this, botoes, QLatin1String(nome));
        b->SetCaption(QString::fromUtf8(legenda));
        b->SetBounds(8 + (botoesCriados % 2) * 122, 6 + (botoesCriados / 2) * 29, 116, 25);
        ++botoesCriados;
        b->OnClick = [this, acao](core::TObject*) { operacao(acao); };
        return b;
    };
    // Reads the row selected at the moment of the click, so it must be called before the list is
    // reopened.
    const auto cupomDe = [this](const char* campo) { return Q_Cupons->FieldByName(QLatin1String(campo))->AsString(); };
    const auto enviado = [this](bool ok) {
        LblStatus->SetCaption(ok ? QStringLiteral("Cupom enviado.") : QStringLiteral("Cupom não enviado."));
    };
    BtnEnviarNFCe = botao("BtnEnviarNFCe", "Enviar NFC-e", [this, enviado](double id, const QString&) {
        enviado(eDoc->EnviarNFCe(id, mmFita, formaEmissao(), TTipoEnvioNFCe::teNFCE));
    });
    BtnEnviarNFe = botao("BtnEnviarNFe", "Enviar NF-e", [this, enviado](double id, const QString&) {
        enviado(eDoc->EnviarNFCe(id, mmFita, formaEmissao(), TTipoEnvioNFCe::TeNFE));
    });
    BtnConsultar = botao("BtnConsultar", "Consultar", [this](double id, const QString& chave) {
        eDoc->ConsultarNFCe(id, chave, mmFita, TTipoEnvioNFCe::teNFCE);
    });
    BtnResolver = botao("BtnResolver", "Resolver", [this](double id, const QString& chave) {
        QString resultado;
        eDoc->ResolverNFCe(id, chave, mmFita, TTipoEnvioNFCe::teNFCE, resultado);
    });
    BtnReenviar = botao("BtnReenviar", "Reenviar", [this, enviado](double id, const QString&) {
        enviado(eDoc->ReenviarNFCe(id, mmFita, formaEmissao(), U_NORIX::UsuarioBanco(), TTipoEnvioNFCe::teNFCE, 0));
    });
    // Dismissing the question sends nothing; operacao still reopens the list afterwards.
    BtnCancelar = botao("BtnCancelar", "Cancelar", [this](double id, const QString& chave) {
        QString justificativa;
        if (ui::InputQuery(QStringLiteral("Cancelamento"), QStringLiteral("Justificativa do cancelamento:"), justificativa))
            eDoc->CancelarNFCe(id, chave, justificativa, mmFita, U_NORIX::UsuarioBanco(), TTipoEnvioNFCe::teNFCE);
    });
    BtnInutilizar = botao("BtnInutilizar", "Inutilizar", [this, cupomDe](double id, const QString&) {
        // The proposed range covers just the selected coupon: number 152 gives 152-152. The user
        // may widen it before confirming.
        QString faixa = cupomDe("NUMERO_CUPOM") + u'-' + cupomDe("NUMERO_CUPOM");
        QString motivo;
        // The second question is asked only when the first was confirmed; dismissing either leaves
        // without a request.
        if (!ui::InputQuery(QStringLiteral("Inutilização"), QStringLiteral("Números a inutilizar (inicial-final):"), faixa)
            || !ui::InputQuery(QStringLiteral("Inutilização"), QStringLiteral("Justificativa da inutilização:"), motivo))
            return;
        // The range is cut at its first dash and trimmed: "100 - 105" gives 100 as the first
        // number and 105 as the last. The series is always that of the selected coupon.
        const edoc::TRetornoManager r =
            eDoc->InutilizarNFCe(cupomDe("SERIE"), faixa.section(u'-', 0, 0).trimmed(), faixa.section(u'-', 1).trimmed(),
                                 motivo, true, TTipoEnvioNFCe::teNFCE);
        // InutilizarNFCe is not given the log control, so its return code and description are
        // written to the log here.
        eDoc->logNFCe(mmFita, id, QStringLiteral("Inutilização: ") + r.codigoRetorno + u' ' + r.descricaoRetorno,
                      ui::clGreen);
        eDoc->logNFCe(mmFita, id, QString(40, u'-'));
    });
    BtnDescartar = botao("BtnDescartar", "Descartar", [this](double id, const QString& chave) {
        eDoc->DescartarNFCe(id, chave, mmFita, TTipoEnvioNFCe::teNFCE);
    });
    BtnImprimir = botao("BtnImprimir", "Imprimir", [this](double, const QString& chave) {
        eDoc->ImprimirNFCe(chave, mmFita);
    });
    BtnVisualizar = botao("BtnVisualizar", "Visualizar", [this](double, const QString& chave) {
        eDoc->PreviewNFCe(chave, mmFita);
    });
    // The address stored with the coupon is only the proposal; what the user confirms is used for
    // this sending, and nothing here writes it back to the coupon.
    BtnEmail = botao("BtnEmail", "E-mail", [this, cupomDe](double id, const QString& chave) {
        QString emails = cupomDe("EMAIL");
        if (ui::InputQuery(QStringLiteral("E-mail"), QStringLiteral("E-mail do destinatário:"), emails))
            eDoc->EnviarEmailNFCe(id, emails.trimmed(), chave, mmFita, TTipoEnvioNFCe::teNFCE);
    });
    BtnXML = botao("BtnXML", "XML", [this](double id, const QString& chave) {
        eDoc->RecuperarXMLNFCe(chave, mmFita, id, TTipoEnvioNFCe::teNFCE);
    });
    BtnStatus = botao("BtnStatus", "Status", [this](double, const QString&) {
        const TStatusNFCe st = eDoc->ConsultarStatusNFCe(mmFita);
        // The two-argument call fills %1 and %2 in one pass, and the second call then fills %3
        // with the mode.
        LblStatus->SetCaption(QStringLiteral("Ambiente: %1   SEFAZ: %2   Modo: %3").arg(st.Ambiente, st.SitSefaz).arg(st.Modo));
    });
    BtnModo = botao("BtnModo", "Alterar modo", [this](double, const QString&) {
        eDoc->SetarModoManagerNFCe(QString::number(formaEmissao().codigo));
    });
    // Code 1 is normal emission: it is stored with an empty reason and an empty start time, while
    // a contingency keeps the reason from the combo box and the current time.
    BtnTipoEmissao = botao("BtnTipoEmissao", "Gravar tipo emissão", [this](double, const QString&) {
        const edoc::TFormaEmissao forma = formaEmissao();
        const double empresa = EdtEmpresa->GetText().toDouble();
        const QString motivo = forma.codigo == 1 ? QString() : forma.MotivoContingencia;
        eDoc->AtualizarTipoEmissaoPDVs(QString::number(forma.codigo), tipoConexao(), empresa, motivo,
                                       forma.codigo == 1 ? core::TDateTime() : core::Now());
        // Runs after the update, so an update that raises leaves no entry for a change that was
        // not made.
        eDoc->InserirLogTipoEmissao(EdtPDV->GetText().toDouble(), forma.codigo, U_NORIX::CodigoUsuarioBanco(), empresa,
                                    forma.codigo == 1 ? QStringLiteral("Emissão normal") : motivo, U_NORIX::UsuarioBanco(),
                                    forma.descricao, tipoConexao());
        // Logged under id 0 because the change does not belong to the selected coupon.
        eDoc->logNFCe(mmFita, 0, QStringLiteral("Tipo de emissão gravado: ") + ComboForma->GetText());
    });

    BtnEnviarCFe = botao("BtnEnviarCFe", "Enviar CF-e SAT", [this, enviado](double id, const QString&) {
        // The SAT sending returns a record instead of a bool; only situation A is shown as sent.
        enviado(eDoc->EnviarCFeSAT(id, mmFita, formaEmissao(), TTipoEnvioNFCe::TeCFE).situacao == u"A");
    });
    BtnReenviarCFe = botao("BtnReenviarCFe", "Reenviar CF-e", [this, enviado](double id, const QString&) {
        enviado(eDoc->ReenviarCFe(id, mmFita, formaEmissao(), U_NORIX::UsuarioBanco(), TTipoEnvioNFCe::TeCFE));
    });
    BtnCancelarCFe = botao("BtnCancelarCFe", "Cancelar CF-e", [this](double id, const QString& chave) {
        QString justificativa;
        if (ui::InputQuery(QStringLiteral("Cancelamento"), QStringLiteral("Justificativa do cancelamento:"), justificativa))
            eDoc->CancelarCFe(id, chave, justificativa, mmFita, U_NORIX::UsuarioBanco(), TTipoEnvioNFCe::TeCFE);
    });

    auto* log = CriaPainel(this, this, QStringLiteral("PnlLog"), ui::alBottom, 220);
    mmFita = CriaComponente<ui::TRichEdit>(this, log, QStringLiteral("mmFita"));
    mmFita->SetAlign(ui::alClient);
    mmFita->SetReadOnly(true);

    Q_Cupons = CriaQuery(this, QStringLiteral("Q_Cupons"), kCupons);
    DS_Cupons = CriaFonte(this, QStringLiteral("DS_Cupons"), Q_Cupons);
    GridCupons = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("GridCupons"));
    // Takes the space left by the top, right and bottom panels.
    GridCupons->SetAlign(ui::alClient);
    GridCupons->SetDataSource(DS_Cupons);
    GridCupons->SetReadOnly(true);
    // Selecting whole rows suits the operations, which act on the current coupon and not on a
    // cell.
    GridCupons->SetOptions((GridCupons->Options() & ~ui::dgEditing) | ui::dgRowSelect);
    // The titles carry accents and are decoded as UTF-8; the field names are plain ASCII, for
    // which Latin-1 is enough.
    for (const auto& [campo, titulo, largura] : {std::tuple{"ID_CUPOM", "Cupom", 70}, std::tuple{"NUMERO_CUPOM", "Número", 70},
                                                 std::tuple{"SITUACAO", "Situação", 60}, std::tuple{"TIPO_CUPOM", "Tipo", 50},
                                                 std::tuple{"TIPO_EMISSAO_NFCE", "Emissão", 60},
                                                 std::tuple{"NUMERO_PROTOCOLO", "Protocolo", 130},
                                                 std::tuple{"CHAVE_ACESSO", "Chave de acesso", 330}})
        CriaColuna(GridCupons, QLatin1String(campo), QString::fromUtf8(titulo), largura);

    eDoc = new TF_eDoc(this);
    // eDoc has no parameters yet; BtnConfigurarClick enables the operations once it has.
    habilitaOperacoes(false);
}

// Only the second entry selects the shared connection; the first, or no selection at all, gives
// the till's own.
TTipoConexao TF_PontoDeVenda::tipoConexao() const
{
    return ComboConexao->ItemIndex() == 1 ? TTipoConexao::tcBDE : TTipoConexao::tcDBE;
}

// The first entry, or no selection, keeps the default code and description of TFormaEmissao. The
// reason is filled in for normal emission too, so a caller that must not store it has to drop it,
// as the BtnTipoEmissao action does.
edoc::TFormaEmissao TF_PontoDeVenda::formaEmissao() const
{
    edoc::TFormaEmissao forma;
    switch (ComboForma->ItemIndex()) {
    case 1:
        forma.codigo = 9;
        forma.descricao = QStringLiteral("OFFLINE");
        break;
    case 2:
        forma.codigo = 5;
        forma.descricao = QStringLiteral("FS-DA");
        break;
    default:
        break;
    }
    forma.MotivoContingencia = ComboMotivo->GetText().trimmed();
    return forma;
}

// A new operation button has to be added to this list, or it stays enabled before configuration.
// BtnConfigurar is left out on purpose of use: it must stay available to try again after a
// failure.
void TF_PontoDeVenda::habilitaOperacoes(bool habilitar)
{
    for (ui::TButton* b : {BtnEnviarNFCe, BtnEnviarNFe, BtnConsultar, BtnResolver, BtnReenviar, BtnCancelar, BtnInutilizar,
                           BtnDescartar, BtnImprimir, BtnVisualizar, BtnEmail, BtnXML, BtnStatus, BtnModo, BtnTipoEmissao,
                           BtnEnviarCFe, BtnReenviarCFe, BtnCancelarCFe})
        b->SetEnabled(habilitar);
}

// Reopens the list with the company, till and connection now on the screen and returns to the
// coupon that was current.
void TF_PontoDeVenda::abrirCupons()
{
    // Read before Close, while the row is still there; it stays invalid for a closed or empty
    // list, and the search at the end is then skipped.
    const QVariant atual = Q_Cupons->Active() && !Q_Cupons->IsEmpty() ? Q_Cupons->FieldByName(QStringLiteral("ID_CUPOM"))->Value()
                                                                       : QVariant();
    Q_Cupons->Close();
    // The database is switched while the query is closed: the till's own connection, or the shared
    // one looked up by its name.
    Q_Cupons->SetDatabase(tipoConexao() == TTipoConexao::tcDBE ? ConexaoPDV
                                                               : db::TDatabase::FindDatabase(QStringLiteral("Data_Base")));
    Q_Cupons->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(EdtEmpresa->GetText().toInt());
    // Text that is not a number converts to 0, so an empty till field lists all the tills of the
    // company.
    Q_Cupons->ParamByName(QStringLiteral("SEQUENCIAL_PDV"))->SetValue(EdtPDV->GetText().toDouble());
    Q_Cupons->Open();
    if (atual.isValid())
        Q_Cupons->Locate(QStringLiteral("ID_CUPOM"), atual);
}

// The operations are enabled only after the parameters, the reasons and the list have all
// succeeded. A failure at any step disables them, even if an earlier configuration had worked.
void TF_PontoDeVenda::BtnConfigurarClick(core::TObject*)
{
    try {
        // Given before the parameters are set, so that setarParametrosEDocNFCe finds the till's
        // connection in place.
        eDoc->ConexaoPDV = ConexaoPDV;
        eDoc->setarParametrosEDocNFCe(EdtEmpresa->GetText().toInt(), tipoConexao(), EdtPDV->GetText().toDouble(),
                                      TOrigemEnvio_Log::oePDV);
        // Removes the reasons loaded by an earlier configuration before the current ones are read.
        ComboMotivo->Items()->Clear();
        eDoc->CarregarMotivosContingenciaNFCe(ComboMotivo);
        abrirCupons();
        habilitaOperacoes(true);
    } catch (const std::exception& e) {
        habilitaOperacoes(false);
        ui::MessageDlg(msg(e), ui::mtError, {ui::mbOK});
    }
}

// Requires a selected coupon even for actions that ignore it, such as the status query. Exceptions
// from the action end here, in the log and in a message, so the window stays usable.
void TF_PontoDeVenda::operacao(const std::function<void(double id, const QString& chave)>& acao)
{
    if (!Q_Cupons->Active() || Q_Cupons->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Selecione um cupom."), ui::mtWarning, {ui::mbOK});
        return;
    }
    // Read outside the try because the handler needs it to log the failure under the right coupon.
    const double id = Q_Cupons->FieldByName(QStringLiteral("ID_CUPOM"))->AsFloat();
    try {
        acao(id, Q_Cupons->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString());
    } catch (const std::exception& e) {
        eDoc->logNFCe(mmFita, id, QStringLiteral("   ") + msg(e), ui::clRed);
        ui::MessageDlg(msg(e), ui::mtError, {ui::mbOK});
    }
    // Also done after a failure, since the operation may have changed the coupon before it raised.
    abrirCupons();
}

namespace host {

int runPontoDeVenda(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, double pdv,
                    QTextStream& out, QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [&] {
        // The till's own session on the same database, as its program keeps one.
        db::TDatabase conexao;
        // The window reaches this connection by pointer through ConexaoPDV, not by this name; only
        // the shared one is looked up by name.
        conexao.SetDatabaseName(QStringLiteral("PDV_Conexao"));
        conexao.SetHandle(std::shared_ptr<db::Connection>(connection->openSibling(QString(), QString())));
        // Declared after conexao, so the window and its query are gone before the connection they
        // point to.
        core::Owned<TF_PontoDeVenda> janela(new TF_PontoDeVenda(ui::Application.operator->(), options.company, pdv));
        // Must precede ShowModal: from then on the user can press the configure button, which
        // passes this pointer to eDoc and the query.
        janela->ConexaoPDV = &conexao;
        janela->ShowModal();
    });
}

} // namespace host
