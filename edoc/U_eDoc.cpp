/*
 * Manages electronic fiscal documents through an external manager service. gerenciarNFe loads one
 * invoice, chooses the panels, shows the window modally and returns the invoice's final status.
 * Which tab is visible or active is the main shared state: it decides the current document, how
 * replies are read and whether NF-e code here or the CT-e, MDF-e or NFS-e helper does the work. A
 * document query must be open before the company parameters are read, and those before the manager
 * is configured. Operations switch the buttons off while they run, and their progress and errors
 * go to RichProgresso.
 */
#include "edoc/U_eDoc.h"
#include "edoc/nfse/GerenciadorNFSe.h"

#include "edoc/dialogs/U_eDocContingenciaEPEC.h"
#include "edoc/cte/GerenciadorCTe.h"
#include "edoc/mdfe/GerenciadorMDFe.h"

#include "boletos/U_EdocImpressaoBoleto.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>

TF_eDoc* F_eDoc = nullptr;

using U_NORIX::InsereClausulaIn;
using U_NORIX::LeConfiguracao;
using U_NORIX::LimpaClausulaIn;

namespace {

// Request paths are this prefix followed by document kind and action, for example
// /ManagerAPIWeb/nfe/status.
const QString kPastaApi = QStringLiteral("/ManagerAPIWeb/");

QString campo(db::TDataSet* ds, const char* nome)
{
    return ds->FieldByName(QLatin1String(nome))->AsString();
}

// A query on "Data_Base" that lives for one lookup.
core::Owned<db::TQuery> consulta(const QString& sql)
{
    // The query has no component owner, so the Owned handle alone frees it when the caller's scope
    // ends, also when an exception passes through.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Lookup"), sql));
    return q;
}

} // namespace

// Leaves OnClick unset on purpose of the caller: a button that nobody wires afterwards is found by
// that and disabled in desabilitaOperacoesSemAcao.
ui::TButton* TF_eDoc::botao(ui::TWinControl* parent, const QString& name, const QString& caption, int left, int top,
                            int width)
{
    auto* b = CriaComponente<ui::TButton>(this, parent, name);
    b->SetCaption(caption);
    b->SetBounds(left, top, width, 25);
    return b;
}

TF_eDoc::TF_eDoc(core::TComponent* owner) : TF_Single_Form5(owner)
{
    SetName(QStringLiteral("F_eDoc"));
    SetCaption(QStringLiteral("Gerenciador e-Doc"));
    // The newer shell writes white on its toolbar strip; the window's own fields write dark.
    Font()->SetColor(ui::clWindowText);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(900);
    SetClientHeight(605);

    pnlAlerta = CriaPainel(this, this, QStringLiteral("pnlAlerta"), ui::alTop, 28);
    pnlAlerta->SetColor(ui::clRed);
    btnContingencia = CriaSpeedButton(this, pnlAlerta, QStringLiteral("btnContingencia"), QString(), 4, 2, 24, 24);
    btnContingencia->SetHint(QStringLiteral("Visualizar e Transmitir Documentos EPEC não Autorizados"));
    btnContingencia->OnClick = ui::Method(this, &TF_eDoc::btnContingenciaClick);
    // The %s is never formatted; TrataIndicadoresContingencia replaces the whole caption with one
    // that holds the count before it shows the strip.
    lblTextoDocumentosPendentes = CriaLabel(this, pnlAlerta, QStringLiteral("lblTextoDocumentosPendentes"),
                                            QStringLiteral("Documentos em Contingência não Autorizados: %s (Transmitir)"),
                                            40, 6);
    lblTextoDocumentosPendentes->Font()->SetColor(ui::clWhite);
    lblTextoDocumentosPendentes->Font()->SetStyle(ui::fsBold);

    pnlVerificaCertificado = CriaPainel(this, this, QStringLiteral("pnlVerificaCertificado"), ui::alTop, 24);
    lblInfoCertificado = CriaLabel(this, pnlVerificaCertificado, QStringLiteral("lblInfoCertificado"), QString(), 8, 4);
    lblInfoCertificado->Font()->SetColor(ui::clRed);
    lblInfoCertificado->Font()->SetStyle(ui::fsBold);

    // Bottom-up: the print-only panel, the manager's group, the operations, the selection buttons.
    Pnl_Impressao = CriaPainel(this, this, QStringLiteral("Pnl_Impressao"), ui::alBottom, 60);
    Pnl_Impressao->SetVisible(false);
    btnImprimeNota = botao(Pnl_Impressao, QStringLiteral("btnImprimeNota"), QStringLiteral("Imprime"), 8, 18);
    CriaLabel(this, Pnl_Impressao, QStringLiteral("LblCancelaImpressao"), QStringLiteral("Cancela"), 100, 2);
    BtnCancelaIntegral = botao(Pnl_Impressao, QStringLiteral("BtnCancelaIntegral"), QStringLiteral("Integral"), 100, 18);
    BtnCancelaFormulario =
        botao(Pnl_Impressao, QStringLiteral("BtnCancelaFormulario"), QStringLiteral("Formulário"), 178, 18);
    btnComprovanteImpressao =
        botao(Pnl_Impressao, QStringLiteral("btnComprovanteImpressao"), QStringLiteral("Comprovante"), 270, 18, 85);
    btnDocumentosImpressao =
        botao(Pnl_Impressao, QStringLiteral("btnDocumentosImpressao"), QStringLiteral("Documentos"), 358, 18);

    pnlGerenciador = CriaPainel(this, this, QStringLiteral("pnlGerenciador"), ui::alBottom, 230);
    GroupBoxProgresso = CriaComponente<ui::TGroupBox>(this, pnlGerenciador, QStringLiteral("GroupBoxProgresso"));
    GroupBoxProgresso->SetCaption(QStringLiteral("Progresso"));
    GroupBoxProgresso->SetAlign(ui::alClient);
    RichProgresso = CriaComponente<ui::TRichEdit>(this, GroupBoxProgresso, QStringLiteral("RichProgresso"));
    RichProgresso->SetAlign(ui::alClient);
    RichProgresso->SetReadOnly(true);

    GroupBoxEdoc = CriaComponente<ui::TGroupBox>(this, pnlGerenciador, QStringLiteral("GroupBoxEdoc"));
    GroupBoxEdoc->SetCaption(QStringLiteral("Gerenciador e-Doc"));
    GroupBoxEdoc->SetAlign(ui::alRight);
    GroupBoxEdoc->SetWidth(330);
    CriaLabel(this, GroupBoxEdoc, QStringLiteral("LblAmbienteTitulo"), QStringLiteral("Ambiente:"), 10, 22);
    lblAmbiente = CriaLabel(this, GroupBoxEdoc, QStringLiteral("lblAmbiente"), QString(), 90, 22);
    lblAmbiente->Font()->SetStyle(ui::fsBold);
    CriaLabel(this, GroupBoxEdoc, QStringLiteral("LblModoTitulo"), QStringLiteral("Modo:"), 10, 48);
    comboModo = CriaComponente<ui::TComboBox>(this, GroupBoxEdoc, QStringLiteral("comboModo"));
    comboModo->SetStyle(ui::csDropDownList);
    comboModo->SetBounds(90, 44, 150, 21);
    // Positions matter here: other methods treat item 0 as the normal mode and item 1 as FS-DA,
    // while the remaining modes are recognised by their text. Keep these two first if the list
    // changes.
    comboModo->Items()->SetText(QStringLiteral("Normal\nFS-DA\nSCAN\nEPEC"));
    comboModo->SetItemIndex(0);
    comboModo->OnChange = ui::Method(this, &TF_eDoc::comboModoChange);
    comboModo->OnCloseUp = ui::Method(this, &TF_eDoc::comboModoCloseUp);
    comboModo->OnDrawItem = [this](core::TObject* c, int i, ui::TOwnerDrawState s, ui::TColor& f, ui::TColor& b) {
        comboModoDrawItem(c, i, s, f, b);
    };
    btnAtualizaStatus = botao(GroupBoxEdoc, QStringLiteral("btnAtualizaStatus"), QStringLiteral("Atualiza"), 246, 42);
    btnAtualizaStatus->OnClick = ui::Method(this, &TF_eDoc::btnAtualizaStatusClick);
    CriaLabel(this, GroupBoxEdoc, QStringLiteral("LblSefazTitulo"), QStringLiteral("SEFAZ:"), 10, 76);
    lblSefaz = CriaLabel(this, GroupBoxEdoc, QStringLiteral("lblSefaz"), QString(), 90, 76);
    CriaLabel(this, GroupBoxEdoc, QStringLiteral("LblScanTitulo"), QStringLiteral("SCAN:"), 10, 98);
    lblScan = CriaLabel(this, GroupBoxEdoc, QStringLiteral("lblScan"), QString(), 90, 98);
    CriaLabel(this, GroupBoxEdoc, QStringLiteral("LblDataCertificado"), QStringLiteral("Data Certificado"), 10, 120);
    lblInfoDataCertificado = CriaLabel(this, GroupBoxEdoc, QStringLiteral("lblInfoDataCertificado"), QString(), 110, 120);
    GroupBoxMotivoContingencia =
        CriaComponente<ui::TGroupBox>(this, GroupBoxEdoc, QStringLiteral("GroupBoxMotivoContingencia"));
    GroupBoxMotivoContingencia->SetCaption(QStringLiteral("Motivo da Contingência"));
    GroupBoxMotivoContingencia->SetBounds(8, 138, 314, 46);
    GroupBoxMotivoContingencia->SetVisible(false);
    ComboBoxMotivoContingencia =
        CriaComponente<ui::TComboBox>(this, GroupBoxMotivoContingencia, QStringLiteral("ComboBoxMotivoContingencia"));
    ComboBoxMotivoContingencia->SetBounds(8, 18, 296, 21);

    // Fills the same area as the progress box and the manager group; mostraFalhaComunicacao shows
    // either this panel or those two, never both.
    pnlStatusComunicacaoManager = CriaPainel(this, pnlGerenciador, QStringLiteral("pnlStatusComunicacaoManager"),
                                             ui::alClient);
    pnlStatusComunicacaoManager->SetVisible(false);
    MemoMensagemFalhaComunicacao =
        CriaComponente<ui::TMemo>(this, pnlStatusComunicacaoManager, QStringLiteral("MemoMensagemFalhaComunicacao"));
    MemoMensagemFalhaComunicacao->SetAlign(ui::alClient);
    MemoMensagemFalhaComunicacao->SetReadOnly(true);
    MemoMensagemFalhaComunicacao->Font()->SetColor(ui::clRed);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alBottom, 76);
    LblOperacoes = CriaLabel(this, Panel1, QStringLiteral("LblOperacoes"), QStringLiteral("Operações"), 8, 4);
    LblExtras = CriaLabel(this, Panel1, QStringLiteral("LblExtras"), QStringLiteral("Extras"), 8, 40);
    LblDanfeDacte = CriaLabel(this, Panel1, QStringLiteral("LblDanfeDacte"), QStringLiteral("DANFE"), 640, 4);
    btnEnvia = botao(Panel1, QStringLiteral("btnEnvia"), QStringLiteral("Envia"), 70, 2);
    btnResolve = botao(Panel1, QStringLiteral("btnResolve"), QStringLiteral("Resolve"), 148, 2);
    btnCancela = botao(Panel1, QStringLiteral("btnCancela"), QStringLiteral("Cancela"), 226, 2);
    btnInutiliza = botao(Panel1, QStringLiteral("btnInutiliza"), QStringLiteral("Inutiliza"), 304, 2);
    btnEncerra = botao(Panel1, QStringLiteral("btnEncerra"), QStringLiteral("Encerra"), 382, 2);
    btnEncerra->SetVisible(false);
    btnReenvia = botao(Panel1, QStringLiteral("btnReenvia"), QStringLiteral("Reenvia Email"), 460, 2, 90);
    btnImprime = botao(Panel1, QStringLiteral("btnImprime"), QStringLiteral("Imprime"), 690, 2);
    btnPreview = botao(Panel1, QStringLiteral("btnPreview"), QStringLiteral("Preview"), 768, 2);
    btnExporta = botao(Panel1, QStringLiteral("btnExporta"), QStringLiteral("Exporta XML"), 690, 38);
    btnDocumentos = botao(Panel1, QStringLiteral("btnDocumentos"), QStringLiteral("Documentos"), 70, 38);
    BtnCertificados = botao(Panel1, QStringLiteral("BtnCertificados"), QStringLiteral("Certificados"), 148, 38);
    BtnCertificados->OnClick = ui::Method(this, &TF_eDoc::BtnCertificadosClick);
    btnComprovante = botao(Panel1, QStringLiteral("btnComprovante"), QStringLiteral("Comprovantes"), 226, 38, 85);
    BtnMonitoramento = botao(Panel1, QStringLiteral("BtnMonitoramento"), QStringLiteral("Monitoramento"), 314, 38, 90);
    BtnMonitoramento->OnClick = ui::Method(this, &TF_eDoc::BtnMonitoramentoClick);
    btnTermoCompromisso =
        botao(Panel1, QStringLiteral("btnTermoCompromisso"), QStringLiteral("Termo Compromisso"), 407, 38, 115);
    // This button and btnObservacoesRomaneio occupy the same bounds, so only one of the two may be
    // visible at a time.
    btnObservacoesCompraGado =
        botao(Panel1, QStringLiteral("btnObservacoesCompraGado"), QStringLiteral("Observações"), 525, 38, 80);
    btnObservacoesRomaneio =
        botao(Panel1, QStringLiteral("btnObservacoesRomaneio"), QStringLiteral("Observações"), 525, 38, 80);
    btnObservacoesRomaneio->SetVisible(false);

    Panel4 = CriaPainel(this, this, QStringLiteral("Panel4"), ui::alBottom, 32);
    b_SelecionarTodos = botao(Panel4, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"), 4, 3, 110);
    b_DesmarcarTodos = botao(Panel4, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), 118, 3, 110);
    b_InverterSelecao = botao(Panel4, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"), 232, 3, 110);
    btnExportaRomaneioExcel =
        botao(Panel4, QStringLiteral("btnExportaRomaneioExcel"), QStringLiteral("Exporta Excel"), 346, 3, 100);
    btnExportaRomaneioExcel->SetVisible(false);

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    TabSheetNFe = CriaAba(this, PageControl1, QStringLiteral("TabSheetNFe"), QStringLiteral("NFe"));
    TabSheetDFe = CriaAba(this, PageControl1, QStringLiteral("TabSheetDFe"), QStringLiteral(" DFe "));
    TabSheetOrdemCompra = CriaAba(this, PageControl1, QStringLiteral("TabSheetOrdemCompra"), QStringLiteral("Ordem de Compra"));
    TabSheetRomaneio = CriaAba(this, PageControl1, QStringLiteral("TabSheetRomaneio"), QStringLiteral("Romaneio"));
    TabSheetCTe = CriaAba(this, PageControl1, QStringLiteral("TabSheetCTe"), QStringLiteral("CTe"));
    TabSheetViagem = CriaAba(this, PageControl1, QStringLiteral("TabSheetViagem"), QStringLiteral("Viagem"));
    TabSheetNFSe = CriaAba(this, PageControl1, QStringLiteral("TabSheetNFSe"), QStringLiteral("NFSe"));
    TabSheetMDFe = CriaAba(this, PageControl1, QStringLiteral("TabSheetMDFe"), QStringLiteral("MDFe"));

    // The tests on CODIGO_PAIS_EMPRESA let only one half of the union return rows. For country
    // 5860 the outer join shows the invoice even when the view has no row for it; elsewhere the
    // view must have the row with VISUALIZAR = 1. Both halves take the same ID_NOTA_FISCAL
    // parameter and must keep identical column lists.
    Q_NFe = CriaQuery(this, QStringLiteral("Q_NFe"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.*, NF.CNPJ_EMIT,
       DECODE(N.TIPO_DOCUMENTO, 1, 'Saída', 'Entrada') TIPO,
       SUBSTR(NORIX_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
       SUBSTR(NORIX_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,
       N.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(N.DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO,
       N.NUMERO_PROTOCOLO_CANCELAMENTO || ' - ' || TO_CHAR(N.DATA_CANCELAMENTO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO_CANCELAMENTO,
       NORIX_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.SEQUENCIAL_NOTA) LINHA_DIGITAVEL
  FROM NORIX_NFE.NOTA_FISCAL N, NORIX_NFE.VW_NFE2 NF
 WHERE NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
   AND N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND NF.VISUALIZAR = 1
   AND NOT EXISTS (SELECT 1 FROM NORIX.CONFIG_NORIX C WHERE C.CODIGO_PAIS_EMPRESA = 5860)
UNION ALL
SELECT N.*, NF.CNPJ_EMIT,
       DECODE(N.TIPO_DOCUMENTO, 1, 'Saída', 'Entrada') TIPO,
       SUBSTR(NORIX_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
       SUBSTR(NORIX_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,
       N.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(N.DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO,
       N.NUMERO_PROTOCOLO_CANCELAMENTO || ' - ' || TO_CHAR(N.DATA_CANCELAMENTO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO_CANCELAMENTO,
       NORIX_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.SEQUENCIAL_NOTA) LINHA_DIGITAVEL
  FROM NORIX_NFE.NOTA_FISCAL N
  LEFT JOIN NORIX_NFE.VW_NFE2 NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND EXISTS (SELECT 1 FROM NORIX.CONFIG_NORIX C WHERE C.CODIGO_PAIS_EMPRESA = 5860))"));
    DS_NFe = CriaFonte(this, QStringLiteral("DS_NFe"), Q_NFe);

    struct CampoNFe { const char* titulo; const char* campo; int left, top, width; };
    int n = 0;
    // Each entry makes a label with a bold data text 16 pixels beneath it. The text's component
    // name is built from the field name, and FindComponent looks up DBTextNFe_CHAVE_ACESSO further
    // down without a null check, so that entry must stay.
    for (const CampoNFe& c : {CampoNFe{"ID", "ID_NOTA_FISCAL", 10, 10, 90}, {"Tipo", "TIPO", 120, 10, 80},
                              {"Documento", "NUMERO_DOCUMENTO", 220, 10, 100}, {"Entidade", "ID_DESTINATARIO", 10, 50, 90},
                              {"Razão Social", "NOME_DESTINATARIO", 120, 50, 400},
                              {"Data Emissão", "DATA_EMISSAO", 540, 10, 120}, {"Valor", "VALOR_TOTAL", 680, 10, 120},
                              {"Chave de Acesso", "CHAVE_ACESSO", 10, 90, 400}, {"Situação", "SITUACAO_NOTA", 540, 50, 160},
                              {"Modo", "MODO", 720, 50, 160}, {"Protocolo", "PROTOCOLO", 430, 90, 280},
                              {"Feito por", "USUARIO_TRANSMISSAO", 720, 90, 160}}) {
        CriaLabel(this, TabSheetNFe, QStringLiteral("LblNFe%1").arg(++n), QString::fromUtf8(c.titulo), c.left, c.top);
        auto* t = CriaComponente<ui::TDBText>(this, TabSheetNFe, QStringLiteral("DBTextNFe_") + QLatin1String(c.campo));
        t->SetBounds(c.left, c.top + 16, c.width, 17);
        t->SetDataSource(DS_NFe);
        t->SetDataField(QLatin1String(c.campo));
        t->Font()->SetStyle(ui::fsBold);
    }
    PopupMenuChave = new ui::TPopupMenu(this);
    PopupMenuChave->SetName(QStringLiteral("PopupMenuChave"));
    CopiarChaveAcesso1 = new ui::TMenuItem(this);
    CopiarChaveAcesso1->SetName(QStringLiteral("CopiarChaveAcesso1"));
    CopiarChaveAcesso1->SetCaption(QStringLiteral("Copiar Chave Acesso"));
    CopiarChaveAcesso1->OnClick = ui::Method(this, &TF_eDoc::CopiarChaveAcesso1Click);
    PopupMenuChave->Items()->Add(CopiarChaveAcesso1);
    static_cast<ui::TDBText*>(FindComponent(QStringLiteral("DBTextNFe_CHAVE_ACESSO")))->OnClick =
        ui::Method(this, &TF_eDoc::DBText4Click);

    GroupBoxCancelamento = CriaComponente<ui::TGroupBox>(this, TabSheetNFe, QStringLiteral("GroupBoxCancelamento"));
    GroupBoxCancelamento->SetCaption(QStringLiteral("Cancelamento"));
    GroupBoxCancelamento->SetBounds(10, 130, 600, 48);
    GroupBoxCancelamento->SetVisible(false);
    for (const auto& [nome, campoCanc, left] : {std::tuple{"DBTextProtocoloCancelamento", "PROTOCOLO_CANCELAMENTO", 10},
                                               std::tuple{"DBTextUsuarioCancelamento", "USUARIO_CANCELAMENTO", 320}}) {
        auto* t = CriaComponente<ui::TDBText>(this, GroupBoxCancelamento, QLatin1String(nome));
        t->SetBounds(left, 20, 280, 17);
        t->SetDataSource(DS_NFe);
        t->SetDataField(QLatin1String(campoCanc));
    }

    // SVC is derived from the company's state: SP is in the list and gives SVC-AN, PR is not and
    // gives SVC-RS. The outer join keeps the row for a company without financial parameters, which
    // then counts as not sending boletos by e-mail. Without a row in NORIX_NFE.PARAMETROS the
    // query is empty, so callers test for that.
    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"), QStringLiteral(R"(/*PRG# 2101*/
SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_SERIE_SCAN,
       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, NORIX.SO_NUMERO(E.CGC) CNPJ, P.IMPRESSORAS_EDOC,
       P.VERSAO_CTE_MODAL,
       CASE WHEN E.UF IN ('AC','AL','AP','DF','ES','MG','PB','RJ','RN','RO','RR','RS','SC','SE','SP','TO')
            THEN 'SVC-AN' ELSE 'SVC-RS' END SVC,
       NVL(P.QTD_DIAS_NOTIFICACAO, 50) QTD_DIAS_NOTIFICACAO, E.CIDADE, NVL(PF.ENVIAR_EMAIL_BOLETO, 0) ENVIAR_EMAIL_BOLETO,
       E.CODIGO_EMPRESA, NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2) IDENTIFICACAO_AMBIENTE_NFE,
       NVL(P.ID_CSRT_RESP_TECNICO, 0) ID_CSRT_RESP_TECNICO, NVL(P.ENVIA_HASH_RESP_TECNICO, 0) ENVIA_HASH_RESP_TECNICO,
       NVL(P.ATIVA_CONTROLE_EPEC, 0) ATIVA_CONTROLE_EPEC, NVL(P.CONTROLE_EPEC_INTERVALO, 0) CONTROLE_EPEC_INTERVALO
  FROM NORIX_NFE.PARAMETROS P, NORIX_FIS.EMPRESA E, NORIX_FIN.PARAMETROS PF
 WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA
   AND PF.CODIGO_EMPRESA(+) = E.CODIGO_EMPRESA
   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA)"));

    // Trip monitoring counts as in use only when its flag is 1 and LAYOUT_INTEGRACAO is 'R' as
    // well; the flag alone gives 0.
    Q_ParametrosVenda = CriaQuery(this, QStringLiteral("Q_ParametrosVenda"), QStringLiteral(R"(/*PRG# 2101*/
SELECT NVL(UTILIZA_NFE, 0) UTILIZA_NFE, NVL(PERMITE_CONTIGENCIA_FSDA, 1) PERMITE_CONTIGENCIA_FSDA,
       CASE WHEN UTILIZA_MONITORAMENTO_VIAGEM = 1 AND LAYOUT_INTEGRACAO = 'R' THEN 1 ELSE 0 END UTILIZA_MONITORAMENTO_VIAGEM,
       NVL(INTEGRA_SAFE_TRACE, 0) INTEGRA_SAFE_TRACE, ID_DOCUMENTO_TERMO_COMPROMISSO
  FROM NORIX_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)"));

    // Reads the invoices whose ids stand under key 1 in NORIX.CLAUSULA_IN, so selecionarNFe has to
    // fill that key before this is opened. The columns selected as constant 0 are work columns to
    // be filled in memory. The block between the DOCUMENTOS-LEITOR(R) markers is an SQL comment,
    // so as the text stands its filter does not apply.
    Q_NFeSelecionada = CriaQuery(this, QStringLiteral("Q_NFeSelecionada"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.ID_NOTA_FISCAL, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO, N.SITUACAO, N.CHAVE_ACESSO,
       SUBSTR(NORIX_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
       SUBSTR(NORIX_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,
       N.ID_DESTINATARIO, N.NOME_DESTINATARIO, N.SEQUENCIAL_NOTA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO,
       E.RAZAO_SOCIAL EMPRESA, E.CIDADE || ' - ' || E.UF CIDADE, N.CODIGO_EMPRESA, N.ORIGEM,
       (SELECT MIN(S.SEQUENCIAL_PEDIDO) FROM NORIX_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)
           SEQUENCIAL_PEDIDO,
       (SELECT COUNT(DISTINCT I.SEQUENCIAL_PEDIDO) FROM NORIX_MAT.NOTA_SAIDA S, NORIX_VEN.ITEM_PEDIDO I
         WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
           AND I.MODO_EMBARQUE = 'L') QTD_ITENS_LEITOR,
       0 ID_RECEPCAO_PRODUTO, 0 SEQUENCIAL_PEDIDO_DESTINO, 0 FINALIZADA_TRANFERENCIA_PEDIDO,
       0 BOTAO_TRANFERENCIA_PEDIDO, NORIX_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.SEQUENCIAL_NOTA) LINHA_DIGITAVEL,
       (SELECT DECODE(COUNT(*), 0, 'Não', 'Sim') FROM NORIX_MAT.NOTA_SAIDA S, NORIX_VEN.PEDIDO P, NORIX_VEN.PEDIDO_REENTREGA R
         WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
           AND R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
           AND R.FINALIZADA = 1) REENTREGA
  FROM NORIX_NFE.NOTA_FISCAL N, NORIX_FIS.EMPRESA E
 WHERE E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
   AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
/*DOCUMENTOS-LEITOR(R)
   AND EXISTS (SELECT 1 FROM NORIX_MAT.NOTA_SAIDA S, NORIX_VEN.ITEM_PEDIDO I
                WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
                  AND I.MODO_EMBARQUE = 'L')
DOCUMENTOS-LEITOR(R)*/
 ORDER BY N.DATA_CRIACAO, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO)"));
    // The cancellation dialog answers row by row in the work columns: they live in the window only.
    Q_NFeSelecionada->CachedUpdates = true;
    Q_NFeSelecionada->UpdatesStayInMemory = true;

    TimerAtualizaStatus = CriaComponente<ui::TTimer>(this, nullptr, QStringLiteral("TimerAtualizaStatus"));
    // Three minutes: the pause after which the status button, left disabled by consultarStatusNFe,
    // can be used again.
    TimerAtualizaStatus->SetInterval(180000);
    TimerAtualizaStatus->OnTimer = ui::Method(this, &TF_eDoc::TimerAtualizaStatusTimer);
    TimerStandBy = CriaComponente<ui::TTimer>(this, nullptr, QStringLiteral("TimerStandBy"));
    TimerStandBy->SetEnabled(false);
    // One minute is only a starting value; HabilitarControleContingenciaEPEC sets the company's
    // own interval before it enables the timer.
    TimerStandBy->SetInterval(60000);
    TimerStandBy->OnTimer = ui::Method(this, &TF_eDoc::TimerStandByTimer);

    // The calls below add the remaining controls and handlers. desabilitaOperacoesSemAcao has to
    // come last, because it judges each button by whether a handler has been assigned by then.
    criaAbas();
    criarControlesNFe();
    criarControlesCancelamento();
    criarControlesObservacoes();
    criarControlesDocumentos();
    criarControlesComprovantes();
    criarControlesCartaFrete();
    ligaSelecaoCTe();
    criarControlesViagem();
    criarControlesMDFe();
    criarControlesImpressao();
    desabilitaOperacoesSemAcao();
    // The boleto runs choose their title query by which invoices this window shows.
    boletos::EstadoGerenciador = [this] {
        return boletos::EstadoGerenciadorDocumentos{Showing(), TabSheetNFe->TabVisible(), TabSheetNFSe->TabVisible()};
    };
}

TF_eDoc::~TF_eDoc()
{
    // The callback set in the constructor captures this window; left in place, it would read a
    // destroyed object at the next boleto run.
    boletos::EstadoGerenciador = nullptr;
}

// Only ever disables. Buttons with a handler keep whatever state they have, so this can be called
// again after any code that enabled buttons, as FormShow does.
void TF_eDoc::desabilitaOperacoesSemAcao()
{
    // A button whose operation this window does not carry out stays disabled rather than doing
    // nothing when clicked.
    for (ui::TButton* b : {btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenvia, btnExporta, btnInutiliza,
                           btnEncerra, btnDocumentos, BtnCertificados, btnComprovante, BtnMonitoramento,
                           btnTermoCompromisso, btnObservacoesCompraGado, btnObservacoesRomaneio, b_SelecionarTodos,
                           b_DesmarcarTodos, b_InverterSelecao, btnExportaRomaneioExcel, btnAtualizaStatus,
                           btnImprimeNota, BtnCancelaIntegral, BtnCancelaFormulario, btnComprovanteImpressao,
                           btnDocumentosImpressao})
        if (!b->OnClick)
            b->SetEnabled(false);
}

void TF_eDoc::FormCreate(core::TObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    FSemControle = false;
    vParametroDataFaturamento = 0;
    vDataFaturamento.clear();
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
    // The tab for incoming documents stays hidden until mostraDFe needs it; dfeImportada relies on
    // that.
    TabSheetDFe->SetTabVisible(false);
}

// Brings the panels in line with the document each time the window opens. The caller must already
// have opened the document's query and chosen the visible tabs, because the button rules below
// read both.
void TF_eDoc::FormShow(core::TObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    pnlAlerta->SetVisible(false);
    pnlAlerta->SetEnabled(false);
    // The print-only layout does not connect to the manager, so the mode is asked for only when a
    // configuration exists.
    if (Manager.configurado())
        lerModoEmissao();
    // This must follow lerModoEmissao: a successful read calls mostraFalhaComunicacao, which shows
    // GroupBoxEdoc and enables the buttons again. An imported document then leaves early, since
    // mode and contingency do not concern it.
    if (dfeImportada()) {
        GroupBoxEdoc->SetVisible(false);
        comboModo->SetEnabled(false);
        desabilitaOperacoesSemAcao();
        return;
    }
    BtnCertificados->SetVisible(AbreCertificado && TabSheetNFe->TabVisible() && Q_NFe->Active() && !Q_NFe->IsEmpty()
                                && campo(Q_NFe, "ORIGEM") == u"A" && campo(Q_NFe, "SITUACAO") == u"A");
    btnDocumentos->SetVisible(TabSheetNFe->TabVisible() || TabSheetRomaneio->TabVisible() || TabSheetViagem->TabVisible()
                              || TabSheetCTe->TabVisible() || TabSheetNFSe->TabVisible());
    btnTermoCompromisso->SetVisible(TabSheetRomaneio->TabVisible());
    BtnMonitoramento->SetVisible(utilizaSistemaMonitoramento);
    // Contingency control and the FS-DA permission depend on the company, which is known only
    // through a current document.
    if (documentoCorrente()) {
        HabilitarControleContingenciaEPEC(true);
        TrataIndicadoresContingencia(formaEmissaoSelecionada());
        vPermiteContigenciaFSDA = permiteContingenciaFSDA(empresaCorrente().toDouble());
    }
    // Owner drawing is needed only when FS-DA is forbidden, so that comboModoDrawItem can grey it
    // out. The style is set before carregarModos fills the list.
    comboModo->SetStyle(vPermiteContigenciaFSDA ? ui::csDropDownList : ui::csOwnerDrawFixed);
    carregarModos();
    carregarPreferenciasImpressao();
    desabilitaOperacoesSemAcao();
}

// ---- transport -------------------------------------------------------------------------------

db::TDataSet* TF_eDoc::documentoCorrente()
{
    // A load's trip and manifests show beside its invoices: the tab in view decides.
    for (const auto& [aba, ds] : {std::pair{TabSheetViagem, Q_Viagem}, std::pair{TabSheetMDFe, Q_MDFe}})
        if (PageControl1->ActivePage() == aba && ds->Active() && !ds->IsEmpty())
            return ds;
    // Outside those two tabs the first open query with rows wins, in this order. An open Q_NFe
    // therefore hides a trip or manifest opened beside it until the user goes to that tab.
    for (db::TQuery* ds : {Q_NFe, Q_Romaneio, Q_OrdemCompra, Q_Cte, Q_Viagem, Q_NFSe, Q_MDFe})
        if (ds->Active() && !ds->IsEmpty())
            return ds;
    // Incoming documents come last and count only when the incoming-invoice screen opened this
    // window.
    if (vIdentificador == u"Ex_F_Nota_Entrada_Novo" && Q_NotasDestinadas->Active() && !Q_NotasDestinadas->IsEmpty())
        return Q_NotasDestinadas;
    // Callers have to handle null: it means that no query holds a document.
    return nullptr;
}

// Without a current document the result is an invalid QVariant, not company 0.
QVariant TF_eDoc::empresaCorrente()
{
    db::TDataSet* doc = documentoCorrente();
    return doc ? doc->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value() : QVariant();
}

// An open query is kept as it is, even if the current document belongs to another company. To
// force a fresh read, close it first, as setarParametrosEDoc does.
void TF_eDoc::abreParametros()
{
    if (Q_Parametros->Active())
        return;
    Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresaCorrente());
    Q_Parametros->Open();
}

// Hands the company's connection data to the manager object. A valid cnpj argument replaces the
// company's own; QVariant() means the one from the parameters. Errors end in a message box and are
// not passed on, so a caller cannot conclude from a normal return that the configuration
// succeeded.
void TF_eDoc::setarParametrosEDoc(const QVariant& cnpj)
{
    try {
        Q_Parametros->Close();
        abreParametros();
        const auto valor = [this](const char* nome) { return Q_Parametros->FieldByName(QLatin1String(nome))->Value(); };
        edoc::ParametrosEDoc p{valor("EDOC_HOST"), valor("EDOC_PORTA"), valor("EDOC_GRUPO"), valor("EDOC_USUARIO"),
                               valor("EDOC_SENHA"), valor("EDOC_DELIMITADOR"),
                               cnpj.isValid() && !cnpj.isNull() ? cnpj : valor("CNPJ")};
        Manager.configura(p);
    } catch (const core::EAbort&) {
        // An abort is a deliberate silent stop and must not turn into an error box, so it passes
        // before the general handler.
        throw;
    } catch (const std::exception& e) {
        ui::Application->MessageBox(
            QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r")
                + QString::fromUtf8(e.what()),
            Caption(), ui::MB_OK | ui::MB_ICONERROR);
    }
}

void TF_eDoc::validaException(const QString& retorno)
{
    edoc::validaException(retorno, delimitador());
}

edoc::AbaDocumento TF_eDoc::abaVisivel() const
{
    // The MDF-e tab joins a load's or a trip's window: its reading rules only while it is shown.
    if (abaMDFeAtiva())
        return edoc::AbaDocumento::MDFe;
    // The other kinds go by visibility, not by the active page, and the order decides when several
    // are visible: CT-e comes before NFS-e and NF-e. Windows showing just a load, a trip or a
    // purchase order end as Outra.
    if (TabSheetCTe->TabVisible())
        return edoc::AbaDocumento::CTe;
    if (TabSheetNFSe->TabVisible())
        return edoc::AbaDocumento::NFSe;
    if (TabSheetNFe->TabVisible())
        return edoc::AbaDocumento::NFe;
    return edoc::AbaDocumento::Outra;
}

// Asks the database for the text of a status code, cut to 100 characters. A select from dual
// returns one row, so there is no test for an empty result.
QString TF_eDoc::buscarDescricaoSituacao(const QString& situacao)
{
    auto q = consulta(QStringLiteral(" SELECT substr(norix_nfe.descricao_situacao(:situacao),1,100) descricao_situacao \n"
                                     "   FROM dual "));
    q->ParamByName(QStringLiteral("situacao"))->SetValue(situacao);
    q->Open();
    return q->FieldByName(QStringLiteral("DESCRICAO_SITUACAO"))->AsString();
}

// The parser is given the visible tab, which selects the reading rules, and the status lookup as a
// callback, so the database is reached only through this window.
edoc::TRetornoManager TF_eDoc::lerRetornoManager(const QString& retorno, double id_documento)
{
    return edoc::lerRetornoManager(retorno, id_documento, delimitador(), abaVisivel(),
                                   [this](const QString& s) { return buscarDescricaoSituacao(s); });
}

// Asks the manager for one document by its access key. Campos names the protocol, status, e-mail
// and date values wanted in the reply, which then goes through the same parser as any other.
edoc::TRetornoManager TF_eDoc::consultarNFePorChave(const QString& chave, double id_documento)
{
    const QString retorno = Manager.get(
        kPastaApi + QStringLiteral("nfe/consulta"),
        {{QStringLiteral("limite"), QStringLiteral("1")},
         {QStringLiteral("Campos"), QStringLiteral("nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,"
                                                   "dtAutorizacao,numero,serie,nprotcanc")},
         {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
    return lerRetornoManager(retorno, id_documento);
}

// Turns a manager reply into resultado. With reconsultar the reply itself is not parsed; the
// document is queried again by its key through the service that fits the tab. Whatever fails on
// the way leaves as EManagerError with the original text appended.
void TF_eDoc::processarRetornoManager(double id_documento, const QString& chave, edoc::TRetornoManager& resultado,
                                      bool reconsultar, const QString& modo, const QString& retorno)
{
    try {
        // Whether contingency accepted the document can be read only from the original reply, so
        // it is noted before a new query and applied to the result afterwards.
        const bool contingencia = edoc::aceitoEmContingencia(modo, retorno);
        if (!reconsultar)
            resultado = lerRetornoManager(retorno, id_documento);
        else if (abaMDFeAtiva())
            resultado = mdfe().consultarMDFePorChave(chave, id_documento);
        else if (abaCTeAtiva())
            resultado = cte().consultarCTe(chave, id_documento);
        else
            resultado = consultarNFePorChave(chave, id_documento);
        edoc::ajustaContingencia(resultado, modo, contingencia);
    } catch (const std::exception& e) {
        throw edoc::EManagerError(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r")
                                  + QString::fromUtf8(e.what()));
    }
}

// ---- entry point ------------------------------------------------------------------------------

TNFe TF_eDoc::gerenciarNFe(int id_nota_fiscal)
{
    TNFe resultado;
    // V_ExistGuiaRecolhimento belongs to the invoice being managed. It is cleared on the normal
    // way out and on an exception alike, so that it cannot leak into the next call.
    try {
        resultado = gerenciaNota(id_nota_fiscal);
    } catch (...) {
        V_ExistGuiaRecolhimento = false;
        throw;
    }
    V_ExistGuiaRecolhimento = false;
    return resultado;
}

// Unlike abreParametros, this reads again on every call. A company without a row ends with both
// integration flags false.
void TF_eDoc::abreParametrosVenda()
{
    Q_ParametrosVenda->Close();
    Q_ParametrosVenda->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresaCorrente());
    Q_ParametrosVenda->Open();
    utilizaSistemaMonitoramento = !Q_ParametrosVenda->IsEmpty()
                                  && Q_ParametrosVenda->FieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM"))->AsInteger() == 1;
    utilizaIntegracaoSafeTrace = !Q_ParametrosVenda->IsEmpty()
                                 && Q_ParametrosVenda->FieldByName(QStringLiteral("INTEGRA_SAFE_TRACE"))->AsInteger() == 1;
}

// Depends on abreParametrosVenda having run: with the query closed or empty the answer is false,
// which leads to the print-only layout.
bool TF_eDoc::empresaEmiteNFe()
{
    return Q_ParametrosVenda->Active() && !Q_ParametrosVenda->IsEmpty()
           && Q_ParametrosVenda->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger() == 1;
}

bool TF_eDoc::notaDestinadaImportada()
{
    return vIdentificador == u"Ex_F_Nota_Entrada_Novo" && Q_NotasDestinadas->Active() && !Q_NotasDestinadas->IsEmpty()
           && Q_NotasDestinadas->FieldByName(QStringLiteral("IMPORTADA"))->AsInteger() == 1;
}

// Both tests are needed: mostraDFe shows the tab and gerenciaNota hides it at the start, so the
// view-only rules apply only after mostraDFe has set up its layout.
bool TF_eDoc::dfeImportada()
{
    return TabSheetDFe->TabVisible() && notaDestinadaImportada();
}

// The view-only layout of an imported incoming document.
void TF_eDoc::mostraDFe()
{
    TabSheetNFe->SetTabVisible(false);
    TabSheetDFe->SetTabVisible(true);
    PageControl1->SetActivePage(TabSheetDFe);
    comboModo->SetEnabled(false);
    Panel1->SetVisible(true);
    // The element type is spelled out because the list mixes panels, labels and buttons, from
    // which the compiler could not deduce a common pointer type.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             pnlVerificaCertificado, Pnl_Impressao, GroupBoxCancelamento, GroupBoxEdoc, LblOperacoes, LblExtras, btnEnvia,
             btnResolve, btnComprovante, btnDocumentos, btnTermoCompromisso, btnEncerra, btnInutiliza, BtnCertificados,
             btnCancela, btnReenvia, BtnMonitoramento, btnObservacoesCompraGado, btnObservacoesRomaneio})
        c->SetVisible(false);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{btnPreview, btnImprime, btnExporta})
        c->SetVisible(true);
    // A species other than NFE or CTE leaves both captions as they were.
    const QString especie = Q_NotasDestinadas->FieldByName(QStringLiteral("ESPECIE"))->AsString().toUpper();
    if (especie == u"NFE") {
        LblDanfeDacte->SetCaption(QStringLiteral("DANFE"));
        TabSheetDFe->SetCaption(QStringLiteral(" NFe "));
    } else if (especie == u"CTE") {
        LblDanfeDacte->SetCaption(QStringLiteral("DACTE"));
        TabSheetDFe->SetCaption(QStringLiteral(" CTe "));
    }
    // With the other operations hidden, the three remaining buttons move to the left edge, 79
    // pixels apart (11, 90, 169), and share one row, although export normally sits on the row
    // below.
    LblDanfeDacte->SetLeft(14);
    btnImprime->SetLeft(11);
    btnPreview->SetLeft(90);
    btnExporta->SetLeft(169);
    btnExporta->SetWidth(75);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{btnImprime, btnPreview, btnExporta})
        c->SetTop(20);
    if (empresaEmiteNFe()) {
        setarParametrosEDoc(QVariant());
        Pnl_Impressao->SetVisible(false);
        SetClientHeight(531);
    }
}

void TF_eDoc::conectaManagerNFe()
{
    conectaManager(QVariant(), QStringLiteral("nfe"));
}

// Chooses between the print-only layout and the full one. altura is the client height of the full
// layout only.
void TF_eDoc::escolhePainelNFe(int altura)
{
    if (!empresaEmiteNFe()) {
        // Printing only: no manager to talk to.
        Panel1->SetVisible(false);
        pnlVerificaCertificado->SetVisible(false);
        pnlGerenciador->SetVisible(false);
        Pnl_Impressao->SetVisible(true);
        // Panel1 is hidden here, so its height is taken off: with the 76 it was created with, 607
        // - 76 = 531, the same height that mostraDFe uses.
        SetClientHeight(607 - Panel1->Height());
        // The form cancellation is offered only when a load's tab is shown.
        BtnCancelaFormulario->SetEnabled(TabSheetRomaneio->TabVisible());
        return;
    }
    // Connecting comes before the caption test below, so that a certificate notice set during the
    // connection is taken into account.
    conectaManagerNFe();
    // The panel holds the certificate's notice only: without one it would be an empty bar.
    pnlVerificaCertificado->SetVisible(!lblInfoCertificado->Caption().isEmpty());
    Panel1->SetVisible(true);
    Pnl_Impressao->SetVisible(false);
    SetClientHeight(altura);
}

// Prepares the window for one invoice, shows it modally and reads the outcome. When there is
// nothing to manage it warns and returns a default TNFe without showing the window.
TNFe TF_eDoc::gerenciaNota(int id_nota_fiscal)
{
    TNFe resultado;
    // Tabs left visible by an earlier use would send later actions to the wrong service, because
    // many methods branch on visibility. All are hidden before the NF-e tab is shown.
    for (ui::TTabSheet* t : {TabSheetDFe, TabSheetMDFe, TabSheetCTe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetViagem,
                             TabSheetRomaneio})
        t->SetTabVisible(false);
    btnExportaRomaneioExcel->SetVisible(false);
    TabSheetNFe->SetTabVisible(true);
    PageControl1->SetActivePage(TabSheetNFe);
    Panel4->SetVisible(false);
    btnComprovante->SetVisible(true);

    Q_NFe->Close();
    Q_NFe->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota_fiscal);
    Q_NFe->Open();
    // Closed for every caller, so that an incoming document from an earlier call is not taken for
    // the current one; it is opened again only for the incoming-invoice screen.
    Q_NotasDestinadas->Close();
    if (vIdentificador == u"Ex_F_Nota_Entrada_Novo") {
        Q_NotasDestinadas->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota_fiscal);
        Q_NotasDestinadas->Open();
    }
    if (!documentoCorrente()) {
        ui::MessageDlg(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"), ui::mtWarning,
                       {ui::mbOK});
        return resultado;
    }
    // Both parameter queries take the company from the current document, hence their place after
    // the check above. The layout methods below then ask empresaEmiteNFe, which reads the second
    // one.
    abreParametros();
    abreParametrosVenda();

    if (notaDestinadaImportada()) {
        mostraDFe();
    } else if (!Q_NFe->IsEmpty()) {
        GroupBoxCancelamento->SetVisible(campo(Q_NFe, "SITUACAO") == u"C");
        escolhePainelNFe(605);
        V_ExistGuiaRecolhimento = false;
        // Only invoices of origin "FE" are looked up in the cattle purchase settlements. The flag
        // is set when the purchase order's parameters ask for INFORMAR_GUIA_RECOLHIMENTO; an order
        // without parameters counts as 0 through the outer join and NVL.
        if (campo(Q_NFe, "ORIGEM") == u"FE") {
            auto q = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT NVL(P.INFORMAR_GUIA_RECOLHIMENTO, 0) INFORMAR_GUIA_RECOLHIMENTO
  FROM NORIX_PEC.ACERTO_NOTA_FISCAL AN, NORIX_PEC.ACERTO A, NORIX_PEC.ORDEM_COMPRA_GADO O,
       NORIX_PEC.PARAMETRO_ORDEM_COMPRA_GADO P
 WHERE A.ID_ACERTO = AN.ID_ACERTO
   AND AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA
   AND O.ID_ORDEM_COMPRA_GADO = A.ID_ORDEM_COMPRA_GADO
   AND P.ID_PARAMETRO_ORDEM_COMPRA_GADO(+) = O.ID_PARAMETRO_ORDEM_COMPRA_GADO)"));
            q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(Q_NFe->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->Value());
            q->Open();
            V_ExistGuiaRecolhimento = !q->IsEmpty() && q->FieldByName(QStringLiteral("INFORMAR_GUIA_RECOLHIMENTO"))->AsInteger() == 1;
        }
    } else {
        // An incoming document of the incoming-invoice screen that was not imported: nothing of
        // the company's own to manage.
        ui::MessageDlg(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"), ui::mtWarning,
                       {ui::mbOK});
        return resultado;
    }
    ShowModal();
    // The result is read after the window closes, so it carries whatever status Q_NFe holds by
    // then. An imported document without a row in Q_NFe returns the default values.
    if (Q_NFe->Active() && !Q_NFe->IsEmpty()) {
        resultado.id_nota = Q_NFe->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger();
        resultado.situacao = campo(Q_NFe, "SITUACAO");
        resultado.descricao_situacao = campo(Q_NFe, "SITUACAO_NOTA");
    }
    return resultado;
}

// ---- result log ------------------------------------------------------------------------------

bool TF_eDoc::paisSemNFe()
{
    // An empty or non-numeric setting converts to 0 and so counts as a country with NF-e.
    return LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860;
}

// Adds one line to the progress box. The attributes are set before the line is added so that they
// apply to it: black is plain, other colours are bold. Callers pass an empty red line as a
// separator, which is why the message box below tests for text.
void TF_eDoc::exibirLog(const QString& texto, ui::TColor cor)
{
    RichProgresso->SelAttributes()->Color = cor;
    RichProgresso->SelAttributes()->Style = cor != ui::clBlack ? ui::fsBold : 0;
    RichProgresso->Lines()->Add(texto);
    if (RichProgresso->CanFocus())
        RichProgresso->SetFocus();
    // In a company without NF-e the errors also come as a box; progress and successes do not.
    if (cor == ui::clRed && !texto.isEmpty() && paisSemNFe())
        ui::MessageDlg(QStringLiteral("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro "
                                      "retornado.\r") + texto,
                       ui::mtWarning, {ui::mbOK});
    // Lets the new line be painted while a blocking operation is still running. Pending clicks are
    // handled here too, so operations need their buttons disabled before they log.
    ui::Application->ProcessMessages();
}

edoc::GerenciadorCTe& TF_eDoc::cte()
{
    // Built on first use and kept for the window's life; the helper works on this window through
    // the reference it is given.
    if (!cte_)
        cte_ = new edoc::GerenciadorCTe(*this);
    return *cte_;
}

edoc::GerenciadorNFSe& TF_eDoc::nfse()
{
    if (!nfse_)
        nfse_ = new edoc::GerenciadorNFSe(*this);
    return *nfse_;
}

// Every action of the NFS-e tab works on the ticked notes, never on the grid's current row: a
// note cancelled at the city hall cannot be restored. Their first receivable titles go under key
// 10 for the tab's boleto print.
db::TQuery* TF_eDoc::selecionarNFSe()
{
    LimpaClausulaIn(1);
    LimpaClausulaIn(10);
    // Fills key 1, which both the title insert and Q_NFeSelecionada read, so it has to run before
    // them.
    marcaSelecionados(cxGridNFSeDBTb, QStringLiteral("ID_NOTA_FISCAL"));
    // MIN with the grouping keeps one title per outgoing invoice: of titles 501, 502 and 503 only
    // 501 goes under key 10. An invoice without titles adds no row.
    core::Owned<db::TQuery> titulos(CriaQuery(nullptr, QStringLiteral("Q_TitulosNFSeSelecionadas"), QStringLiteral(R"(/*PRG# 2101*/
INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO)
SELECT 10, MIN(T.SEQUENCIAL_TITULO_RECEBER)
  FROM NORIX_MAT.NOTA_SAIDA S, NORIX_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
   AND S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
 GROUP BY S.SEQUENCIAL_NOTA_SAIDA)")));
    titulos->ExecSQL();
    Q_NFeSelecionada->Close();
    Q_NFeSelecionada->Open();
    return Q_NFeSelecionada;
}

// Puts the invoices to work on under key 1 and reopens Q_NFeSelecionada on them. An NF-e tab
// contributes its single invoice; otherwise the ticked rows of the active grid count. With no
// source or nothing ticked the key stays empty and the returned query has no rows, so callers must
// be ready for that.
db::TQuery* TF_eDoc::selecionarNFe()
{
    if (TabSheetNFSe->TabVisible() && !TabSheetNFe->TabVisible())
        return selecionarNFSe();
    LimpaClausulaIn(1);
    LimpaClausulaIn(10);
    if (TabSheetNFe->TabVisible()) {
        if (Q_NFe->Active() && !Q_NFe->IsEmpty())
            InsereClausulaIn(1, Q_NFe->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger());
    } else if (ui::TcxGridDBTableView* visao = gridAtiva()) {
        const bool romaneio = visao == DBTVRomaneio;
        if (romaneio)
            V_QtdeReentradaSelecionado = 0;
        // Only the load's grid is asked for REENTREGA; the -1 used for other grids is never read,
        // because the callback tests romaneio first.
        const int reentrega = romaneio ? visao->GetColumnByFieldName(QStringLiteral("REENTREGA"))->Index() : -1;
        marcaSelecionados(visao, QStringLiteral("ID_NOTA_FISCAL"), [&](int linha) {
            if (romaneio && visao->DataController()->Values(linha, reentrega).toString() == u"Sim")
                ++V_QtdeReentradaSelecionado;
        });
    }
    // The query has to be closed and opened again, since rows already fetched would still show the
    // previous selection.
    Q_NFeSelecionada->Close();
    Q_NFeSelecionada->Open();
    return Q_NFeSelecionada;
}

void TF_eDoc::marcaSelecionados(ui::TcxGridDBTableView* visao, const QString& campoId,
                                 const std::function<void(int)>& aCadaLinha)
{
    // The rows the grid shows ticked, in its order, under key 1.
    const int sel = visao->GetColumnByFieldName(QStringLiteral("SEL"))->Index();
    const int id = visao->GetColumnByFieldName(campoId)->Index();
    ui::TcxGridDataController* dados = visao->DataController();
    // Rows inside collapsed groups are not among the displayed rows, so a ticked invoice there
    // would be missed without expanding first.
    visao->ViewData()->Expand(true);
    for (int i = 0; i < visao->ViewData()->RowCount(); ++i) {
        const ui::TGridDisplayRow linha = visao->ViewData()->Rows(i);
        // Group headers are display rows without data. Values are addressed by the record index
        // and not by the display position i: in a grouped grid row 0 may be a header and row 1 may
        // hold record 7.
        if (!linha.IsData || dados->Values(linha.RecordIndex, sel).toString() != u"1")
            continue;
        // Inserting in display order is for the loop's sake only; Q_NFeSelecionada applies its own
        // ORDER BY.
        InsereClausulaIn(1, dados->Values(linha.RecordIndex, id).toInt());
        if (aCadaLinha)
            aCadaLinha(linha.RecordIndex);
    }
}

// Runs an action with the operation buttons off and turns them on again on both ways out; the
// exception itself goes on to the caller.
void TF_eDoc::comOperacoesDesligadas(const std::function<void()>& acao)
{
    habilitarOperacoes(false);
    try {
        acao();
    } catch (...) {
        habilitarOperacoes(true, true);
        throw;
    }
    habilitarOperacoes(true, true);
}

void TF_eDoc::habilitarOperacoes(bool habilitar, bool manterExtras)
{
    // A button without an operation behind it stays disabled whatever is asked.
    const auto habilita = [this](ui::TButton* b, bool valor) {
        // Both conditions must hold, so even a request to enable cannot wake a button without a
        // handler.
        b->SetEnabled(valor && b->OnClick);
    };
    // The status button is in this list too. Enabling the operations therefore also lifts its
    // pause, and whoever wants it disabled has to do so after this call.
    for (ui::TButton* b : {btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenvia, btnExporta, btnInutiliza,
                           btnEncerra, btnAtualizaStatus, btnObservacoesCompraGado, btnObservacoesRomaneio, btnDocumentos,
                           btnTermoCompromisso, btnComprovante, btnDesfazer})
        habilita(b, habilitar);
    // Runs after the general loop and overrides it. With habilitar false and manterExtras true,
    // notes, documents, terms and receipts stay usable while everything that needs the manager is
    // off.
    if (manterExtras)
        for (ui::TButton* b : {btnObservacoesCompraGado, btnObservacoesRomaneio, btnDocumentos, btnTermoCompromisso,
                               btnComprovante})
            habilita(b, true);
    // The mode is not changed while an operation talks to the manager.
    comboModo->SetEnabled(habilitar && !dfeImportada());
}

// ---- status and mode -------------------------------------------------------------------------

void TF_eDoc::consultarStatusNFe()
{
    // Returns silently where a query has no place: in a country without NF-e, during the pause
    // between queries, and in the FS-DA and EPEC modes.
    const edoc::TFormaEmissao forma = formaEmissaoSelecionada();
    if (paisSemNFe() || !btnAtualizaStatus->Enabled() || forma.descricao == u"FS-DA" || forma.descricao == u"EPEC")
        return;
    habilitarOperacoes(false);
    btnAtualizaStatus->SetEnabled(false);
    exibirLog(QStringLiteral("Consultando Status do Serviço..."), ui::clBlack);
    QString retorno;
    try {
        retorno = Manager.get(kPastaApi + QStringLiteral("nfe/status"));
    } catch (...) {
        // After a failed request the pause does not apply: the button comes back at once so that
        // the user can try again.
        habilitarOperacoes(true, true);
        btnAtualizaStatus->SetEnabled(true);
        throw;
    }
    habilitarOperacoes(true, true);
    // This check also calls mostraFalhaComunicacao, which enables the buttons again when the
    // certificate is valid. Disabling the status button therefore has to come after it.
    const bool vencido = verificarCertificadoVencido(retorno);
    btnAtualizaStatus->SetEnabled(false);   // until the throttle timer, or for good with the certificate expired
    if (vencido)
        return;
    // The list is refilled before validarStatus, which selects the reported mode by its position
    // in it.
    carregarModos();
    const QString modo = validarStatus(retorno);
    // With EPEC reported, the reply is not checked for errors and the timer stays off.
    if (modo != u"EPEC") {
        validaException(retorno);
        TimerAtualizaStatus->SetEnabled(true);
    } else {
        TimerAtualizaStatus->SetEnabled(false);
    }
    RichProgresso->Clear();
}

// Shows a status reply in the panel and returns the mode it names. A mode without an item gives a
// negative index and leaves the combo as it was. Tag is set along with the selection, because
// comboModoChange goes back to it when a disabled item is picked.
QString TF_eDoc::validarStatus(const QString& retorno)
{
    const edoc::StatusServico s = edoc::lerStatusServico(retorno);
    lblAmbiente->SetCaption(s.ambiente);
    const int item = edoc::itemDoModo(s.modo);
    if (item >= 0) {
        comboModo->SetItemIndex(item);
        comboModo->SetTag(item);
    }
    GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() != 0);
    lblScan->SetCaption(s.scan);
    lblSefaz->SetCaption(s.normal);
    return s.modo;
}

// Logs only what follows the first delimiter. If the delimiter were "|", the reply "OK|Modo
// alterado" would log "Modo alterado"; a reply without one is logged whole.
void TF_eDoc::validarModo(const QString& retorno)
{
    const qsizetype p = delimitador().isEmpty() ? -1 : retorno.indexOf(delimitador());
    exibirLog((p < 0 ? retorno : retorno.mid(p + delimitador().size())).trimmed(), ui::clBlack);
}

// Asks the manager for another mode and reports the outcome in the log and in a box. Errors are
// handled here and not passed on, so a caller cannot tell success from failure.
void TF_eDoc::alterarModoNFe(const QString& modo)
{
    // The service expects the names without hyphens, for example SVCAN for "SVC-AN". Only the
    // request uses this form; the messages keep the name from the list.
    QString palavra = modo;
    if (modo == u"FS-DA")
        palavra = QStringLiteral("FSDA");
    else if (modo == u"SVC-AN")
        palavra = QStringLiteral("SVCAN");
    else if (modo == u"SVC-RS")
        palavra = QStringLiteral("SVCRS");
    habilitarOperacoes(false);
    try {
        RichProgresso->Clear();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), ui::clBlack);
        const QString retorno = Manager.get(kPastaApi + QStringLiteral("nfe/modo"), {{QStringLiteral("Modo"), palavra}});
        exibirLog(QStringLiteral("recuperando retorno ..."), ui::clBlack);
        validaException(retorno);
        validarModo(retorno);
        habilitarOperacoes(true, true);
        if (modo.toUpper() != u"NORMAL") {
            GroupBoxMotivoContingencia->SetVisible(true);
            ui::MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo
                               + QStringLiteral("\rInforme o Motivo da Contingência."),
                           ui::mtInformation, {ui::mbOK});
        } else {
            GroupBoxMotivoContingencia->SetVisible(false);
            ui::MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo, ui::mtInformation,
                           {ui::mbOK});
        }
        atualizarPainelStatusNFe();
    } catch (const std::exception& e) {
        // Buttons are released before the message box, so the window is usable again whatever
        // happens next.
        habilitarOperacoes(true, true);
        exibirLog(QString(), ui::clRed);
        exibirLog(QString::fromUtf8(e.what()), ui::clRed);
        ui::MessageDlg(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                           + QString::fromUtf8(e.what()),
                       ui::mtError, {ui::mbOK});
        // After a failure the combo may show a mode that the manager is not in. The status query
        // selects the real one where it applies, and its own failure is only logged so that it
        // does not replace the first error.
        try {
            consultarStatusNFe();
        } catch (const std::exception& s) {
            exibirLog(QString::fromUtf8(s.what()), ui::clRed);
        }
    }
}

// The panel shows the manager's state in the new mode at once: the status query of "Atualiza"
// leaves contingency modes alone.
void TF_eDoc::atualizarPainelStatusNFe()
{
    // A failure is logged and goes no further, because the mode has already been changed by the
    // time alterarModoNFe calls this.
    try {
        const QString retorno = Manager.get(kPastaApi + QStringLiteral("nfe/status"));
        if (!verificarCertificadoVencido(retorno))
            validarStatus(retorno);
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::clRed);
    }
}

// Translates the combo into an emission code: 5, 6, 7 or 4. Item 1 is recognised by position
// because desabilitarItemModo may append " (Desabilitado)" to its text. Any other item keeps the
// defaults of TFormaEmissao.
edoc::TFormaEmissao TF_eDoc::formaEmissaoSelecionada() const
{
    edoc::TFormaEmissao f;
    const QString texto = comboModo->GetText();
    if (comboModo->ItemIndex() == 1)
        f = {5, QStringLiteral("FS-DA"), {}};
    else if (texto == u"SVC-AN")
        f = {6, QStringLiteral("SVC-AN"), {}};
    else if (texto == u"SVC-RS")
        f = {7, QStringLiteral("SVC-RS"), {}};
    else if (texto == u"EPEC")
        f = {4, QStringLiteral("EPEC"), {}};
    f.MotivoContingencia = motivoContingencia();
    return f;
}

QString TF_eDoc::motivoContingencia() const
{
    return ComboBoxMotivoContingencia->GetText();
}

// Records the emission form and the contingency reason on the invoice. The block commits by
// itself, so work pending in the same database session is committed along with it.
void TF_eDoc::setarFormaEmissao(int id_nota, int forma_emissao)
{
    try {
        auto q = consulta(QStringLiteral(" begin \n"
                                         "   norix_nfe.pkg_nota_fiscal.setarformaemissao(:p_id_nota, \n"
                                         ":p_forma_emissao, \n"
                                         ":p_justificativa); \n"
                                         "   commit; \n"
                                         " end; "));
        q->ParamByName(QStringLiteral("p_id_nota"))->SetValue(id_nota);
        q->ParamByName(QStringLiteral("p_forma_emissao"))->SetValue(forma_emissao);
        q->ParamByName(QStringLiteral("p_justificativa"))->SetValue(motivoContingencia());
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Problemas ao setar a forma de Emissão para Contingência! ")
                              + QString::fromUtf8(e.what()));
    }
}

// Splits the reasons at semicolons and drops blank parts: "Falta de energia; ;Sem internet;" gives
// two items. Nothing is preselected, so the reason has to be chosen deliberately.
void TF_eDoc::carregarMotivosContingencia(const QString& lista)
{
    ComboBoxMotivoContingencia->Items()->Clear();
    for (const QString& motivo : lista.split(u';')) {
        if (!motivo.trimmed().isEmpty())
            ComboBoxMotivoContingencia->Items()->Add(motivo.trimmed());
    }
    ComboBoxMotivoContingencia->SetItemIndex(-1);
}

// Marks a mode as disabled by adding to its text and remembering its index; it does nothing while
// FS-DA is permitted. The set of indexes keeps the suffix from being added twice.
void TF_eDoc::desabilitarItemModo(ui::TComboBox* combo, int index, bool marcar)
{
    if (!combo || vPermiteContigenciaFSDA)
        return;
    if (index < combo->Items()->Count() && marcar && !itensDesabilitados_.contains(index)) {
        const int selecionado = combo->ItemIndex();
        // -1 records that the selected item is not a permitted one, so comboModoChange falls back
        // to item 0 instead of returning to it.
        if (index == selecionado)
            combo->SetTag(-1);
        itensDesabilitados_.insert(index);
        combo->Items()->SetStrings(index, combo->Items()->Strings(index) + QStringLiteral(" (Desabilitado)"));
        // Replacing the text of an item can disturb the selection, so it is put back.
        combo->SetItemIndex(selecionado);
    }
}

// A company without a row and a null value both count as permitted; only an explicit value other
// than 1 forbids FS-DA.
bool TF_eDoc::permiteContingenciaFSDA(double codigo_empresa)
{
    auto q = consulta(QStringLiteral("SELECT NVL(PERMITE_CONTIGENCIA_FSDA, 1) PERMITE FROM NORIX_VEN.PARAMETROS "
                                     "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(codigo_empresa);
    q->Open();
    return q->IsEmpty() || q->FieldByName(QStringLiteral("PERMITE"))->AsInteger() == 1;
}

// Draws item 1 in grey on white even when it is highlighted, so it never looks selectable. It
// takes effect only with the owner-drawn style, which FormShow sets when FS-DA is forbidden.
void TF_eDoc::comboModoDrawItem(core::TObject*, int Index, ui::TOwnerDrawState State, ui::TColor& FontColor,
                                ui::TColor& BrushColor)
{
    if (Index == 1) {
        FontColor = ui::clGray;
        BrushColor = ui::clWhite;
    } else if (State & ui::odSelected) {
        FontColor = ui::clWhite;
    } else {
        FontColor = ui::clBlack;
    }
}

// Keeps the last permitted item in Tag. With Tag at 0, moving to a disabled item 1 jumps back to
// 0, while choosing item 3 makes Tag 3. A negative Tag also leads to item 0.
void TF_eDoc::comboModoChange(core::TObject*)
{
    if (vPermiteContigenciaFSDA)
        return;
    if (itensDesabilitados_.contains(comboModo->ItemIndex()))
        comboModo->SetItemIndex(int(comboModo->Tag()) < 0 ? 0 : int(comboModo->Tag()));
    else
        comboModo->SetTag(comboModo->ItemIndex());
}

// Moving through the list only tracks the selection; the request to change the mode is made here,
// once the list has closed and the user has confirmed.
void TF_eDoc::comboModoCloseUp(core::TObject*)
{
    // FS-DA is the disabled item of the NF-e and CT-e lists; the MDF-e's has none.
    if (!vPermiteContigenciaFSDA && itensDesabilitados_.contains(comboModo->ItemIndex())) {
        comboModo->SetItemIndex(0);
        ui::MessageDlg(QStringLiteral("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais."), ui::mtWarning,
                       {ui::mbOK});
        return;
    }
    if (ui::MessageDlg(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        == ui::mrYes)
        alterarModoFacade();
}

// Sends the mode change to the service of the tab in use. MDF-e is tested before CT-e, and
// whatever matches none of the three is treated as NF-e.
void TF_eDoc::alterarModoFacade()
{
    if (abaNFSeAtiva())
        return;   // service invoices have the normal mode only
    if (abaMDFeAtiva()) {
        mdfe().alterarModoMDFe(mdfe().retornaModoMDFe().descricao);
        return;
    }
    if (abaCTeAtiva()) {
        cte().alterarModoCTe(formaEmissaoCTe().descricao);
        return;
    }
    alterarModoNFe(comboModo->GetText());
    // Also runs after a failed change, since alterarModoNFe does not pass its errors on. It may
    // abort when the interval is not configured.
    HabilitarControleContingenciaEPEC(true);
}

// Refreshes the status through the service of the tab in use. Failures end up in red in the log
// and do not reach the caller.
void TF_eDoc::atualizarStatusFacade()
{
    if (paisSemNFe())
        return;
    try {
        if (abaMDFeAtiva())
            mdfe().atualizarStatusMDFe();
        else if (abaCTeAtiva())
            cte().consultarStatusCTe();
        else if (abaNFSeAtiva())
            nfse().atualizarStatusNFSe();
        else
            consultarStatusNFe();
    } catch (const std::exception& e) {
        exibirLog(QString(), ui::clRed);
        exibirLog(QString::fromUtf8(e.what()), ui::clRed);
    }
}

void TF_eDoc::btnAtualizaStatusClick(core::TObject*)
{
    atualizarStatusFacade();
}

// Reads the current mode from the manager and selects it in the combo. If the manager cannot be
// reached, the failure panel is shown and the method returns normally, so the window still opens.
void TF_eDoc::lerModoEmissao()
{
    try {
        QString modo;
        if (abaCTeAtiva()) {
            modo = cte().retornaModoCTe();
        } else {
            const QString retorno = Manager.get(kPastaApi + (abaMDFeAtiva() ? QStringLiteral("mdfe/modo") : QStringLiteral("nfe/modo")),
                                                {}, QStringLiteral("getconfig"));
            validaException(retorno);
            // Looks for a line such as "ModoOperacao = EPEC" and takes everything after the first
            // equals sign. Line ends are unified first, the name is compared without regard to
            // case, and a later match replaces an earlier one.
            for (const QString& linha : QString(retorno).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n'))
                if (linha.section(u'=', 0, 0).trimmed().compare(QLatin1String("ModoOperacao"), Qt::CaseInsensitive) == 0)
                    modo = linha.section(u'=', 1).trimmed();
        }
        const int item = edoc::itemDoModo(modo);
        if (item >= 0) {
            comboModo->SetItemIndex(item);
            comboModo->SetTag(item);
        }
        GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() != 0);
        // Also brings back the panels and buttons if an earlier failure had hidden them.
        mostraFalhaComunicacao(QString(), false);
    } catch (const std::exception& e) {
        FSemControle = true;
        mostraFalhaComunicacao(QStringLiteral("Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está "
                                              "ativo. [")
                                   + QString::fromUtf8(e.what()) + u']',
                               true);
    }
}

// Swaps the progress and manager groups for a failure message, or restores them when visivel is
// false, in which case the text does not matter.
void TF_eDoc::mostraFalhaComunicacao(const QString& texto, bool visivel)
{
    // A text of up to 99 characters is shown large and bold after two blank lines; a longer one
    // gets the small font.
    if (texto.size() > 99) {
        MemoMensagemFalhaComunicacao->Font()->SetSize(8);
        MemoMensagemFalhaComunicacao->Font()->SetStyle(0);
        MemoMensagemFalhaComunicacao->SetText(texto);
    } else {
        MemoMensagemFalhaComunicacao->Font()->SetSize(12);
        MemoMensagemFalhaComunicacao->Font()->SetStyle(ui::fsBold);
        MemoMensagemFalhaComunicacao->SetText(QStringLiteral("\n\n") + texto);
    }
    pnlStatusComunicacaoManager->SetVisible(visivel);
    // Restoring also enables the operations, the status button included, so callers that want
    // something disabled have to do it after this call.
    habilitarOperacoes(!visivel, true);
    GroupBoxProgresso->SetVisible(!visivel);
    GroupBoxEdoc->SetVisible(!visivel);
}

// ---- contingency strip and timers ------------------------------------------------------------

void TF_eDoc::TimerAtualizaStatusTimer(core::TObject*)
{
    // Works as a one-shot: it ends the pause on the status button and then stops itself until the
    // next query starts it.
    btnAtualizaStatus->SetEnabled(true);
    TimerAtualizaStatus->SetEnabled(false);
}

void TF_eDoc::TimerStandByTimer(core::TObject*)
{
    TrataIndicadoresContingencia(formaEmissaoSelecionada());
}

// Updates the strip that warns of EPEC documents still awaiting authorisation. Outside mode code
// 1, or without the company's EPEC control, it returns at once and leaves the strip as it was.
void TF_eDoc::TrataIndicadoresContingencia(const edoc::TFormaEmissao& Forma_Emissao)
{
    abreParametros();
    if (Forma_Emissao.codigo != 1 || Q_Parametros->IsEmpty()
        || Q_Parametros->FieldByName(QStringLiteral("ATIVA_CONTROLE_EPEC"))->AsInteger() != 1)
        return;
    // Counts the company's invoices in status 'P' that were issued with form 4, the code
    // formaEmissaoSelecionada gives to EPEC. Characters 21 and 22 of an access key hold the
    // document model, so '55' limits the count to NF-e.
    auto q = consulta(QStringLiteral("SELECT COUNT(*) QTD FROM NORIX_NFE.NOTA_FISCAL N "
                                     " WHERE SUBSTR(N.CHAVE_ACESSO, 21, 2) = '55' AND N.CHAVE_ACESSO IS NOT NULL "
                                     "   AND N.SITUACAO = 'P' AND N.FORMA_EMISSAO = '4' "
                                     "   AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Q_Parametros->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q->Open();
    const int pendentes = q->FieldByName(QStringLiteral("QTD"))->AsInteger();
    lblTextoDocumentosPendentes->SetCaption(
        QStringLiteral("Documentos em Contingência não Autorizados: %1 (Transmitir)").arg(pendentes));
    // With three pending invoices the strip appears and its button works; with none it disappears
    // again.
    pnlAlerta->SetVisible(pendentes > 0);
    pnlAlerta->SetEnabled(pendentes > 0);
}

// Starts or stops the periodic EPEC check by the company's settings. Companies without the control
// have the timer off whatever Habilitar says.
void TF_eDoc::HabilitarControleContingenciaEPEC(bool Habilitar)
{
    abreParametros();
    if (!Q_Parametros->IsEmpty() && Q_Parametros->FieldByName(QStringLiteral("ATIVA_CONTROLE_EPEC"))->AsInteger() == 1) {
        const int intervalo = Q_Parametros->FieldByName(QStringLiteral("CONTROLE_EPEC_INTERVALO"))->AsInteger();
        // An active control without an interval is a configuration error. The abort stops the
        // calling action as well, not just this method, and it does so even when Habilitar is
        // false.
        if (intervalo == 0) {
            TimerStandBy->SetEnabled(false);
            ui::MessageDlg(QStringLiteral("Intervalo para o Controle de Contingência EPEC não configurado nos Parametros "
                                          "da NFe. Por favor Verique!"),
                           ui::mtWarning, {ui::mbOK});
            core::Abort();
        }
        // The setting is in minutes and the timer counts milliseconds: 5 becomes 300000.
        TimerStandBy->SetInterval(intervalo * 60000);
        TimerStandBy->SetEnabled(Habilitar);
    } else {
        TimerStandBy->SetEnabled(false);
    }
}

void TF_eDoc::DBText4Click(core::TObject*)
{
    PopupMenuChave->Popup(QCursor::pos());
}

void TF_eDoc::CopiarChaveAcesso1Click(core::TObject*)
{
    // The key of the document the shown tab holds: the own invoice, or the imported one.
    const QString chave = TabSheetDFe->TabVisible() && Q_NotasDestinadas->Active()
                              ? campo(Q_NotasDestinadas, "CHAVE_ACESSO_NFE")
                              : (Q_NFe->Active() ? campo(Q_NFe, "CHAVE_ACESSO") : QString());
    // With no document open, the empty text replaces whatever the clipboard held.
    QGuiApplication::clipboard()->setText(chave);
}

// Opens the list of unauthorised EPEC documents, but only in the normal mode, as the message tells
// the user.
void TF_eDoc::btnContingenciaClick(core::TObject*)
{
    if (formaEmissaoSelecionada().descricao.toUpper() != u"NORMAL") {
        ui::MessageDlg(QStringLiteral("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por "
                                      "Favor Verifique"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    core::Owned<TF_eDocContingenciaEPEC> janela(new TF_eDocContingenciaEPEC(this, this));
    janela->ShowModal();
}

double TF_eDoc::tipoDocumentoNota(double id_nota_fiscal)
{
    auto q = consulta(QStringLiteral("SELECT TIPO_DOCUMENTO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"));
    q->ParamByName(QStringLiteral("ID"))->SetValue(id_nota_fiscal);
    q->Open();
    return q->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->AsFloat();
}

// ---- certificate -----------------------------------------------------------------------------

void TF_eDoc::VerificaVencimentoCertificado(const QString& tipo)
{
    // Cleared first, so that a notice from an earlier check does not outlast it.
    lblInfoCertificado->SetCaption(QString());
    try {
        abreParametros();
        net::Fields campos;
        // Only service invoices send the city name along, ahead of the group and the CNPJ.
        if (tipo == u"nfse")
            campos.append({QStringLiteral("nomecidade"), campo(Q_Parametros, "CIDADE")});
        campos.append({QStringLiteral("Grupo"), campo(Q_Parametros, "EDOC_GRUPO")});
        campos.append({QStringLiteral("CNPJ"), campo(Q_Parametros, "CNPJ")});
        const QString retorno = Manager.get(kPastaApi + tipo + QStringLiteral("/modo"), campos,
                                            QStringLiteral("GETVENCIMENTOCERTIFICADO"));
        validaException(retorno);
        // An empty reply is not treated as an error: the notice says that no date was found, and
        // the day count is skipped.
        if (retorno.trimmed().isEmpty()) {
            lblInfoCertificado->SetCaption(QStringLiteral("Data de Validade do Certificado não encontrada!"));
            return;
        }
        lblInfoDataCertificado->SetCaption(retorno.trimmed());
        // The days are counted by the database against its own date, not the workstation's.
        // Cutting off the time gives whole days: valid until the 20th at 10:00 and today the 15th
        // makes 5, and expiry later today makes 0. A date in another format raises an error that
        // ends in the message below.
        auto q = consulta(QStringLiteral("select (trunc(to_date(:data,'DD/MM/YYYY HH24:MI:SS')) - trunc(sysdate)) Dias "
                                         "from dual"));
        q->ParamByName(QStringLiteral("data"))->SetValue(retorno.trimmed());
        q->Open();
        const int dias = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("DIAS"))->AsInteger();
        // The notice depends on the days left and on the company's warning period, which the
        // parameter query sets to 50 when it is null. An empty text means that there is nothing to
        // warn about.
        const QString aviso =
            edoc::avisoValidadeCertificado(dias, Q_Parametros->FieldByName(QStringLiteral("QTD_DIAS_NOTIFICACAO"))->AsInteger());
        lblInfoCertificado->SetCaption(aviso);
        if (!aviso.isEmpty())
            lblInfoDataCertificado->Font()->SetColor(ui::clRed);
    } catch (const std::exception& e) {
        ui::MessageDlg(QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o cadastro no "
                                      "Manager eDoc!\n")
                           + QString::fromUtf8(e.what()),
                       ui::mtError, {ui::mbOK});
    }
}

// More than a test: it also shows or hides the failure panel and with it switches the operation
// buttons. Callers must make their own changes to those buttons afterwards.
bool TF_eDoc::verificarCertificadoVencido(const QString& retorno)
{
    const QString aviso = edoc::avisoCertificadoVencido(retorno);
    mostraFalhaComunicacao(aviso, !aviso.isEmpty());
    return !aviso.isEmpty();
}
