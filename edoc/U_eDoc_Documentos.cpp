// The paper that goes with the invoices of a load ("Documentos"), their inspection certificates
// ("Certificados"), the undo of a load's invoicing ("Desfazer Faturamento") with the webhook told
// first, and the small services around them.
#include "edoc/U_eDoc.h"

#include "boletos/U_EdocImpressaoBoleto.h"
#include "boletos/U_PlugBoleto.h"
#include "edoc/integration/Conexao.h"
#include "edoc/integration/Reclassificacao.h"
#include "edoc/models/U_ImprimeDocumento.h"
#include "edoc/nfe/ValePallet.h"
#include "framework/Componentes.h"
#include "globals/RotinasConfiguradas.h"
#include "framework/U_Preview.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/Transaction.h"
#include "platform/report/ReportBuilder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

using U_NORIX::InsereClausulaIn;
using U_NORIX::LimpaClausulaIn;

// The table is built on the first call and shared by the whole process, so a routine registered
// through this reference is still there when btnDocumentosClick runs it.
TRotinasConfiguradas<TF_eDoc>& RotinasDuplicataEdoc()
{
    // The plug-in ships no installation's own duplicate layout; the names are those the
    // configuration may hold.
    static TRotinasConfiguradas<TF_eDoc> rotinas;
    return rotinas;
}

namespace {

// The configured name is trimmed and put in upper case before it is looked up here, so an entry
// with a lower-case letter would never match. PADRAO is absent because btnDocumentosClick handles
// it before consulting this list.
const QStringList RotinasDuplicata = {QStringLiteral("EX_EDOC_IMPRESSAO_DUPLICATA_MORVANTHAL"),
                                      QStringLiteral("EX_EDOC_IMPRESSAO_DUPLICATA_LOSTRAVIM"),
                                      QStringLiteral("EX_IMPRESSAO_DUPLICATA_MORVANTHAL")};

QString linhaTexto(db::TDataSet* ds, const char* nome)
{
    return ds->FieldByName(QLatin1String(nome))->AsString();
}

// A report on screen in a preview window of its own.
void visualiza(core::TComponent* dono, rpt::TReport* relatorio)
{
    // The preview is freed when this function ends, while the report stays with the form and can
    // be shown again.
    core::Owned<TF_Preview> preview(new TF_Preview(dono));
    preview->Execute(relatorio);
}

// One label-and-value line of a band.
struct Linhas {
    // A reference, so a Linhas must not outlive the builder it was given.
    rpt::TBandBuilder& b;
    QString prefixo;
    // Numbers the labels so that their names stay distinct: with the prefix ppVoucher the first is
    // ppVoucherLabel1, the second ppVoucherLabel2. Two Linhas on the same report therefore need
    // different prefixes.
    int n = 0;
    void rotulo(const QString& texto, double left, double top, double tamanho = 8, bool negrito = false)
    {
        b.Label(prefixo + QStringLiteral("Label%1").arg(++n), texto, left, top, tamanho, negrito);
    }
    // The control's name is the prefix plus the field, so placing the same field twice under one
    // prefix would repeat a name.
    void dado(const QString& campo, double left, double top, double width, double tamanho = 9, bool negrito = false)
    {
        b.DBText(prefixo + campo, campo, left, top, width, 16, tamanho, negrito);
    }
};

} // namespace

// Wires the buttons and builds the two reports once. Their queries are only prepared here;
// btnDocumentosClick opens them when a pack is printed. Queries and reports belong to the form and
// live as long as it does.
void TF_eDoc::criarControlesDocumentos()
{
    btnDocumentos->OnClick = ui::Method(this, &TF_eDoc::btnDocumentosClick);
    // Both buttons share one handler, which finds out from the active tab what to print.
    btnDocumentosImpressao->OnClick = ui::Method(this, &TF_eDoc::btnDocumentosClick);
    btnTermoCompromisso->OnClick = ui::Method(this, &TF_eDoc::btnTermoCompromissoClick);
    btnDesfazer = botao(Panel4, QStringLiteral("btnDesfazer"), QStringLiteral("Desfazer Faturamento"), 450, 3, 130);
    btnDesfazer->SetVisible(false);
    btnDesfazer->OnClick = ui::Method(this, &TF_eDoc::btnDesfazerClick);

    // Takes only returns settled as credit (option C) whose voucher has not been used. Date and
    // value fall back to the entry note: with VALOR_VOUCHER null and an entry total of 150, the
    // voucher shows 150. One note may bring several vouchers, one detail band each.
    QVoucher = CriaQuery(this, QStringLiteral("QVoucher"), QStringLiteral(R"(/*PRG# 2101*/
SELECT B.ID_BOLETIM_OCORRENCIA_DEV, N.NOME_DESTINATARIO CLIENTE, N.ID_DESTINATARIO, N.NUMERO_DOCUMENTO NOTA_FISCAL,
       N.SERIE, E.NOTA_ENTRADA NOTA_DEVOLUCAO, TO_CHAR(NVL(B.DATA_OCORRENCIA, E.DATA_ENTRADA), 'DD/MM/YYYY') DATA_OCORRENCIA,
       NVL(B.VALOR_VOUCHER, E.VALOR_TOTAL) VALOR_VOUCHER,
       'Vale-crédito referente às mercadorias devolvidas, a ser utilizado na próxima compra.' DECLARACAO
  FROM NORIX_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN NORIX_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = B.SEQUENCIAL_NOTA_SAIDA
  JOIN NORIX_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
  JOIN NORIX_MAT.NOTA_ENTRADA E ON E.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA
 WHERE S.ID_NOTA_FISCAL = :ID_NOTAFISCAL
   AND B.OPCAO_DEVOLUCAO = 'C'
   AND NVL(E.VOUCHER_UTILIZADO, 0) = 0
 ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV)"));
    // Shared by both queries: FindField gives null for a column the query lacks, so QVoucher
    // formats VALOR_VOUCHER and Q_Relatorio VALOR_TOTAL. It hangs on AfterOpen because it needs
    // the fields of the opened result.
    const auto valores = [](db::TDataSet& ds) {
        for (const char* c : {"VALOR_VOUCHER", "VALOR_TOTAL"})
            if (db::TField* f = ds.FindField(QLatin1String(c)))
                f->DisplayFormat = QStringLiteral("#,0.00");
    };
    QVoucher->AfterOpen = valores;
    ppVoucher = new rpt::TReport(this);
    ppVoucher->SetName(QStringLiteral("ppVoucher"));
    ppVoucher->Title = QStringLiteral("Voucher de Devolução");
    ppVoucher->SetDataSet(QVoucher);
    {
        auto* banda = new rpt::TBand(ppVoucher, rpt::rbDetail);
        banda->SetName(QStringLiteral("ppDetailBandVoucher"));
        banda->Height = 170;
        rpt::TBandBuilder b(ppVoucher, banda);
        Linhas l{b, QStringLiteral("ppVoucher")};
        // Added without a picture; the BeforePrint handler below keeps this pointer and fills it
        // in.
        auto* logo = b.Add<rpt::TImage>(QStringLiteral("ppImage7"), 0, 0, 90, 50);
        l.rotulo(QStringLiteral("VOUCHER DE DEVOLUÇÃO"), 110, 4, 16, true);
        l.rotulo(QStringLiteral("Cliente:"), 0, 64);
        l.dado(QStringLiteral("CLIENTE"), 90, 62, 400, 9, true);
        l.rotulo(QStringLiteral("Nota Fiscal:"), 0, 84);
        l.dado(QStringLiteral("NOTA_FISCAL"), 90, 82, 100);
        l.rotulo(QStringLiteral("Devolução:"), 210, 84);
        l.dado(QStringLiteral("NOTA_DEVOLUCAO"), 280, 82, 100);
        l.rotulo(QStringLiteral("Data:"), 400, 84);
        l.dado(QStringLiteral("DATA_OCORRENCIA"), 440, 82, 100);
        l.rotulo(QStringLiteral("Valor:"), 0, 104);
        l.dado(QStringLiteral("VALOR_VOUCHER"), 90, 102, 150, 11, true);
        b.Add<rpt::TDBMemo>(QStringLiteral("ppVoucherDECLARACAO"), 0, 128, 700, 30)->DataField = QStringLiteral("DECLARACAO");
        // The logo once per run; a logo that cannot be read is left out.
        ppVoucher->BeforePrint = [logo](rpt::TReport&) {
            // With the image disabled the company logo is not even fetched.
            if (!logo->Enabled)
                return;
            if (const std::optional<QImage> imagem = U_NORIX::LogotipoEmpresa())
                logo->Picture = *imagem;
        };
    }

    // Lists every pending note of the customers found in the loads of key list 14, not just the
    // notes of those loads; with that list empty there are no rows. With CANHOTO_PENDENTE_DIAS at
    // 5, a note appears from the fifth day after issue. A stub record without a number still
    // counts as pending, and the left joins keep notes without an order.
    Q_Relatorio = CriaQuery(this, QStringLiteral("Q_Relatorio"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.NOME_DESTINATARIO CLIENTE, N.NUMERO_DOCUMENTO NOTA, N.SERIE, N.DATA_EMISSAO, N.VALOR_TOTAL,
       N.PLACA_VEICULO, P.SEQUENCIAL_ROMANEIO ROMANEIO, N.CHAVE_ACESSO, R.RAZAO_SOCIAL REPRESENTANTE
  FROM NORIX_NFE.NOTA_FISCAL N
  JOIN NORIX_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  JOIN NORIX_VEN.PARAMETROS V ON V.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  LEFT JOIN NORIX_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
 WHERE N.SITUACAO <> 'C'
   AND NVL(V.IMPRIME_CANHOTO_PENDENTE_FAT, 0) = 1
   AND N.DATA_EMISSAO <= TRUNC(SYSDATE) - NVL(V.CANHOTO_PENDENTE_DIAS, 0)
   AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.NOTA_SAIDA_CANHOTO C
                    WHERE C.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA AND C.NUMERO_CANHOTO IS NOT NULL)
   AND N.ID_DESTINATARIO IN (SELECT N2.ID_DESTINATARIO
                               FROM NORIX_VEN.PEDIDO P2, NORIX_MAT.NOTA_SAIDA S2, NORIX_NFE.NOTA_FISCAL N2
                              WHERE P2.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 14)
                                AND S2.SEQUENCIAL_PEDIDO = P2.SEQUENCIAL_PEDIDO
                                AND N2.ID_NOTA_FISCAL = S2.ID_NOTA_FISCAL)
 ORDER BY N.NOME_DESTINATARIO, N.DATA_EMISSAO, N.NUMERO_DOCUMENTO)"));
    Q_Relatorio->AfterOpen = valores;
    ppRelatorio = new rpt::TReport(this);
    ppRelatorio->SetName(QStringLiteral("ppRelatorio"));
    ppRelatorio->Title = QStringLiteral("Canhotos Pendentes");
    ppRelatorio->SetDataSet(Q_Relatorio);
    {
        auto* titulo = new rpt::TBand(ppRelatorio, rpt::rbPageHeader);
        titulo->SetName(QStringLiteral("ppHeaderBandRelatorio"));
        titulo->Height = 44;
        rpt::TBandBuilder h(ppRelatorio, titulo);
        Linhas t{h, QStringLiteral("ppRelatorioTitulo")};
        t.rotulo(QStringLiteral("CANHOTOS PENDENTES DE ENTREGA"), 0, 0, 12, true);
        // Each heading starts where the previous width ends, giving 0, 200, 260, 300, 370, 450,
        // 520 and 580. The detail band repeats these positions by hand, so a changed width must be
        // carried over there.
        int x = 0;
        for (const auto& [texto, largura] : std::initializer_list<std::pair<QString, int>>{
                 {QStringLiteral("Cliente"), 200}, {QStringLiteral("Nota"), 60}, {QStringLiteral("Série"), 40},
                 {QStringLiteral("Emissão"), 70}, {QStringLiteral("Valor"), 80}, {QStringLiteral("Placa"), 70},
                 {QStringLiteral("Romaneio"), 60}, {QStringLiteral("Representante"), 140}}) {
            t.rotulo(texto, x, 26, 8, true);
            x += largura;
        }
        auto* banda = new rpt::TBand(ppRelatorio, rpt::rbDetail);
        banda->SetName(QStringLiteral("ppDetailBandRelatorio"));
        // Holds the text line and, below it, the bar code, which ends at 18 + 34 = 52.
        banda->Height = 56;
        rpt::TBandBuilder b(ppRelatorio, banda);
        Linhas l{b, QStringLiteral("ppRelatorio")};
        // All these fields but the last are 5 narrower than their heading's column, which keeps
        // neighbouring values apart.
        l.dado(QStringLiteral("CLIENTE"), 0, 0, 195, 8);
        l.dado(QStringLiteral("NOTA"), 200, 0, 55, 8);
        l.dado(QStringLiteral("SERIE"), 260, 0, 35, 8);
        l.dado(QStringLiteral("DATA_EMISSAO"), 300, 0, 65, 8);
        l.dado(QStringLiteral("VALOR_TOTAL"), 370, 0, 75, 8);
        l.dado(QStringLiteral("PLACA_VEICULO"), 450, 0, 65, 8);
        l.dado(QStringLiteral("ROMANEIO"), 520, 0, 55, 8);
        l.dado(QStringLiteral("REPRESENTANTE"), 580, 0, 140, 8);
        auto* barras = b.Add<rpt::TDBBarCode>(QStringLiteral("ppRelatorioCHAVE"), 0, 18, 420, 34);
        barras->BarCodeType = rpt::bcCode128;
        barras->DataField = QStringLiteral("CHAVE_ACESSO");
    }
}

// Walks the whole selection before answering, so that a single message names all the refused
// notes; one refused note is enough to stop the lot. A null, closed or empty selection gets the
// request to select a note. The cursor is left at the end, so callers go back to the first row
// before reading again.
bool TF_eDoc::verificaSelecaoAutorizada(db::TDataSet* selecao)
{
    QStringList recusadas;
    bool algum = false;
    if (selecao && selecao->Active())
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            algum = true;
            const QString situacao = linhaTexto(selecao, "SITUACAO");
            // Situations D and P pass only when the note was issued in a form other than 1: P with
            // form 1 is refused, P with form 5 is accepted. Situation A passes whatever the form.
            const bool contingencia = (situacao == u"D" || situacao == u"P")
                                      && selecao->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger() != 1;
            if (situacao != u"A" && !contingencia)
                recusadas << linhaTexto(selecao, "NUMERO_DOCUMENTO");
        }
    if (!recusadas.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) ") + recusadas.join(u',')
                           + QStringLiteral(" pois somente é permitido a impressão de Documentos de notas fiscais "
                                            "Autorizadas ou Emitidas em Contingência! "),
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    if (!algum) {
        ui::MessageDlg(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), ui::mtWarning, {ui::mbOK});
        return false;
    }
    return true;
}

void TF_eDoc::BtnCertificadosClick(core::TObject*)
{
    // AbreCertificado is a hook that may be unset; the button then does nothing, not even a
    // message.
    if (!AbreCertificado)
        return;
    db::TQuery* sel = selecionarNFe();
    if (!verificaSelecaoAutorizada(sel))
        return;
    // The rewind is needed because the check has just run the cursor to the end. The hook receives
    // the dataset itself, placed on the current note, and the loop relies on it not moving the
    // cursor.
    for (sel->First(); !sel->Eof(); sel->Next())
        AbreCertificado(*sel);
}

// The CT-e side leaves early through its own document window. For invoices, the selection goes
// into key list 7, is split into duplicates and boletos, and is then either registered with the
// service or shown on screen: duplicates, boletos, voucher, pending stubs and pallet voucher, in
// that order.
void TF_eDoc::btnDocumentosClick(core::TObject*)
{
    // Read once, so that disabling and enabling again go through the same branch of the lambda
    // below.
    const bool semNFe = paisSemNFe();
    const auto habilita = [&](bool valor) {
        if (semNFe)
            habilitaControlesImpressao(valor, valor);
        else
            habilitarOperacoes(valor, true);
    };
    // The CT-e's documents (from the CT-e, trip and manifest tabs) come from their document models
    // ("Impressão de Documentos"); the manager waits while that window is open.
    if (abaCTeAtiva() || abaMDFeAtiva()) {
        habilita(false);
        // The controls must come back even when printing fails, hence the catch that enables them
        // and passes the error on.
        try {
            imprimirDocumentosCTe();
        } catch (...) {
            habilita(true);
            throw;
        }
        habilita(true);
        return;
    }
    db::TQuery* selecao = selecionarNFe();

    // Key lists 7 (the pack's notes), 8 (duplicates) and 9 (boletos).
    LimpaClausulaIn(7);
    bool devolucaoEntrada = false;
    // Keeps the company of the last note walked; the boleto window uses it when the financial
    // query returns no row.
    double empresa = 0;
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        empresa = selecao->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
        devolucaoEntrada = devolucaoEntradaBoleto(empresa);
        // Notes of origin DE enter the pack only if their company allows it. The setting is asked
        // for each note because the selection may mix companies.
        if (linhaTexto(selecao, "ORIGEM") != u"DE" || devolucaoEntrada)
            InsereClausulaIn(7, selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger());
    }
    // Reads key list 7, so it can only be opened after the loop above. The order's kind of charge
    // goes before the note's own: an order of type CA makes a duplicate even when the note says
    // otherwise. When neither has a kind, the CASE falls to N and the note is treated as a boleto.
    core::Owned<db::TQuery> financeiros(CriaQuery(nullptr, QStringLiteral("Q_Documentos_Financeiros"), QStringLiteral(R"(/*PRG# 2101*/
SELECT S.CODIGO_EMPRESA, R.DISTRIBUIR,
       (SELECT COUNT(*) FROM NORIX_VEN.PEDIDO PR, NORIX_FIN.REPRESENTANTE RP, NORIX_FIN.TIPO_COMISSAO TC
         WHERE PR.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO AND RP.CODIGO_REPRESENTANTE = PR.CODIGO_REPRESENTANTE
           AND TC.CODIGO_TIPO_COMISSAO = RP.CODIGO_TIPO_COMISSAO AND TC.COMPOSICAO = 'R') MARCHANT,
       P.SEQUENCIAL_ROMANEIO,
       CASE WHEN NVL(EP.TIPO, EN.TIPO) = 'CA' THEN 'S' ELSE 'N' END DUPLICATA,
       S.SEQUENCIAL_NOTA_SAIDA, N.ORIGEM
  FROM NORIX_MAT.NOTA_SAIDA S
  JOIN NORIX_NFE.NOTA_FISCAL N ON (N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL)
  LEFT JOIN NORIX_VEN.PEDIDO P ON (P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)
  LEFT JOIN NORIX_VEN.ROMANEIO R ON (R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO)
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EP ON (EP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA)
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EN ON (EN.ID_ESPECIE_COBRANCA = S.ID_ESPECIE_COBRANCA)
 WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 7)
 ORDER BY S.SEQUENCIAL_NOTA_SAIDA DESC)")));
    financeiros->Open();
    LimpaClausulaIn(8);
    LimpaClausulaIn(9);
    bool duplicatas = false, boletos = false;
    for (financeiros->First(); !financeiros->Eof(); financeiros->Next()) {
        const bool duplicata = linhaTexto(financeiros.get(), "DUPLICATA") == u"S";
        // Each outgoing note goes into exactly one of the two lists. They hold
        // SEQUENCIAL_NOTA_SAIDA, whereas list 7 holds ID_NOTA_FISCAL.
        InsereClausulaIn(duplicata ? 8 : 9, financeiros->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsInteger());
        (duplicata ? duplicatas : boletos) = true;
    }
    // Each way out from here on has to call this, or the keys of this pack would stay behind in
    // the lists.
    const auto limpaChaves = [] {
        for (int chave : {7, 8, 9})
            LimpaClausulaIn(chave);
    };

    // The remittance kind of the titles' account: the registration service takes the whole pack.
    const QString remessa = tipoRemessaPlugBoleto();
    // For any kind but SM the method ends here without printing, whether or not the service
    // registers this kind. The controls have not been disabled yet, so there is nothing to
    // restore.
    if (remessa != u"SM") {
        if (boletos::RegistraNoServico(remessa))
            registrarBoletosPlugBoleto();
        limpaChaves();
        return;
    }

    // From here on each exit must enable the controls again: the catch at the bottom does so on
    // failure and abort, the last line on success.
    habilita(false);
    try {
        core::Owned<TF_eDocImpressaoBoleto> janela(new TF_eDocImpressaoBoleto(ui::Application));
        financeiros->First();
        // The query is ordered by descending note, so the company comes from the highest
        // SEQUENCIAL_NOTA_SAIDA of the pack.
        janela->Empresa = financeiros->IsEmpty() ? empresa : financeiros->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
        janela->SetEnviaBoletoApenasSeNaoExistir(0);
        janela->LogGerenciador = [this](const QString& t, ui::TColor c) { exibirLog(t, c); };

        // Nothing of the pack for a note that is neither authorised nor issued in contingency.
        if (!verificaSelecaoAutorizada(selecao))
            core::Abort();

        if (duplicatas) {
            // Four outcomes: PADRAO prints with the window's own layout, a listed name runs its
            // registered routine, an empty setting prints no duplicate and says nothing, and any
            // other name stops the pack.
            const QString layout = U_NORIX::LeConfiguracao(QStringLiteral("imprime_duplicata")).toString().trimmed().toUpper();
            if (layout == u"PADRAO") {
                janela->ImprimeDuplicatas();
            } else if (RotinasDuplicata.contains(layout)) {
                // Only the failure to load the routine becomes a message, after which the boletos
                // still follow. Any other error goes to the outer catch and ends the pack.
                try {
                    RotinasDuplicataEdoc().Executa(layout, *this);
                } catch (const ErroCarregandoDll&) {
                    ui::MessageDlg(QStringLiteral("Não foi possível executar a impressão da(s) duplicata(s)!"), ui::mtError,
                                   {ui::mbOK});
                }
            } else if (!layout.isEmpty()) {
                ui::MessageDlg(QStringLiteral("Layout de Duplicata (") + layout
                                   + QStringLiteral(") não homologado para o eDoc! Verifique os parametros de configuração "
                                                    "do sistema."),
                               ui::mtWarning, {ui::mbOK});
                // The abort skips the boletos and the reports too; the outer catch clears the key
                // lists on the way out.
                core::Abort();
            }
        }

        if (boletos) {
            // Counts over key list 9, so it has to come before limpaChaves. With every title
            // settled only the warning appears, and the rest of the pack goes on.
            if (titulosNotasBaixados())
                ui::MessageDlg(QStringLiteral("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser "
                                              "feito direto no programa de Títulos a Receber."),
                               ui::mtWarning, {ui::mbOK});
            else if (boletosHomologados())
                janela->GerenciarGeracaoBoleto(boletos::opVisualizar, true, false);
        }

        // The earlier check left the cursor at the end. The voucher and the pallet voucher are
        // looked up for this first note of the selection only.
        selecao->First();
        const double nota = selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat();
        // Closed before the parameter changes, so that Open runs the statement for this note and
        // does not keep an earlier result.
        QVoucher->Close();
        QVoucher->ParamByName(QStringLiteral("ID_NOTAFISCAL"))->SetAsFloat(nota);
        QVoucher->Open();
        if (!QVoucher->IsEmpty())
            visualiza(this, ppVoucher);
        QVoucher->Close();

        // Nothing below reads lists 7, 8 or 9: the stub report works on list 14.
        limpaChaves();
        // The window's queries are closed while it still exists; it is then freed before the
        // remaining reports open.
        U_NORIX::FechaQueriesForm(*janela);
        janela.reset();

        // The last two reports are a courtesy: what fails in them does not fail the pack.
        try {
            // Closing first forces a new run, since the query lives with the form and may still
            // hold the rows of an earlier pack.
            Q_Relatorio->Close();
            Q_Relatorio->Open();
            if (!Q_Relatorio->IsEmpty())
                visualiza(this, ppRelatorio);
            Q_Relatorio->Close();
            // A temporary owner for what the pallet voucher creates. Declared before vale, it is
            // destroyed after it, so vale never outlives its owner.
            core::Owned<core::TComponent> dono(new core::TComponent(nullptr));
            edoc::ValePallet vale(dono.get());
            if (vale.abrir(nota))
                vale.visualizar();
        } catch (const core::EAbort&) {
            // An abort still ends the whole pack; only other exceptions are dropped by the handler
            // that follows.
            throw;
        } catch (const std::exception&) {
        }
    } catch (...) {
        // Reached by aborts as well as errors. Clearing lists that are already empty does no harm,
        // so it does not matter how far the pack got.
        limpaChaves();
        habilita(true);
        throw;
    }
    habilita(true);
}

// ---- undo of a load's invoicing ----------------------------------------------------------------

void TF_eDoc::enviarReclassificacaoWebhook(const QString& id_reclassificacao, const QString& operacao)
{
    // Text that is not a number makes the check below ask about load 0, while the webhook itself
    // would receive the text unchanged.
    bool numero = false;
    const double romaneio = id_reclassificacao.trimmed().toDouble(&numero);
    // Sends nothing unless the load has a current-account order and the feature is switched on;
    // returning silently lets the undo go ahead for the other loads.
    if (!romaneioPossuiPedidoContaCorrente(numero ? romaneio : 0)
        || !TConexao::RecursoHabilitado(QStringLiteral("QuorvaneWebhooks"), QStringLiteral("Reclassificacao")))
        return;
    try {
        core::Owned<TReclassificacao> reclassificacao(new TReclassificacao);
        const QString resultado = reclassificacao->Post_Reclassificacao(id_reclassificacao, operacao, QStringLiteral("FAT"),
                                                                       QStringLiteral("N"));
        // Any answer but OK is taken as the error text. It is thrown inside the try so that a
        // refusal and a failed connection reach the user with the same prefix.
        if (resultado != u"OK")
            throw core::Exception(resultado);
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The exception leaves the method, and in btnDesfazerClick that stops the order before its
        // invoicing is undone in the database.
        throw core::Exception(QStringLiteral("Erro ao comunicar com o WebHooks \r") + QString::fromUtf8(e.what()));
    }
}

// Deletes the rows liberarIcmsStRetido uses to find entry notes and materials, so it must be
// called after it. It does not commit: the deletion belongs to the caller's transaction.
void TF_eDoc::removerControleICMSSTRetido(const QVariant& sequencial_nota_saida)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_RemoveControleIcmsSt"), QStringLiteral(
        "DELETE FROM NORIX_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA")));
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(sequencial_nota_saida);
    q->ExecSQL();
}

// All the questions come first, while nothing has changed; then the ticked orders are copied and
// undone one by one. An error stops the run at the failing order, and the orders committed before
// it stay undone.
void TF_eDoc::btnDesfazerClick(core::TObject*)
{
    if (!usuarioPodeAlterarDocumentos(QStringLiteral("desfazer o faturamento de")))
        return;
    db::TQuery* selecao = selecionarNFe();
    if (!verificaSelecaoFaturamento(selecao))
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    // Asks only when the load has redeliveries and the number selected differs: with 3 in the load
    // and 2 selected the question appears, with 3 of 3 or none in the load it does not.
    const int reentregas = Q_Romaneio->FieldByName(QStringLiteral("QTDE_REENTREGA"))->AsInteger();
    if (reentregas > 0 && reentregas != V_QtdeReentradaSelecionado
        && ui::MessageDlg(QStringLiteral("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. "
                                         "Deseja continuar?"),
                          ui::mtConfirmation, {ui::mbYes, ui::mbNo})
               != ui::mrYes)
        return;
    // Placed after the last question, so the refusals above can simply return without restoring
    // anything.
    habilitarOperacoes(false);

    // The ticked orders first: each undo takes its invoice out of the list.
    struct Pedido {
        QVariant romaneio, pedido, notaSaida;
        bool reentrega = false;
    };
    QList<Pedido> pedidos;
    for (Q_Romaneio->First(); !Q_Romaneio->Eof(); Q_Romaneio->Next())
        if (Q_Romaneio->FieldByName(QStringLiteral("SEL"))->AsInteger() == 1)
            pedidos << Pedido{Q_Romaneio->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->Value(),
                              Q_Romaneio->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value(),
                              Q_Romaneio->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value(),
                              linhaTexto(Q_Romaneio, "REENTREGA") == u"Sim"};
    // The transaction must be on the connection of the load list, the one whose data the undo
    // changes.
    db::TDatabase* base = Q_Romaneio->Database();
    try {
        for (const Pedido& p : pedidos) {
            // One order, one transaction: the webhook first, then the server's undo and the
            // retained ICMS-ST units of its note given back; nothing commits in between.
            db::Transaction transacao(*base);
            // Comes before any statement, so that a webhook failure leaves this order untouched in
            // the database. D is the operation sent for an undo.
            enviarReclassificacaoWebhook(p.romaneio.toString(), QStringLiteral("D"));
            core::Owned<db::TQuery> desfaz(CriaQuery(nullptr, QStringLiteral("Q_DesfazerFaturamento"), QStringLiteral(
                R"(BEGIN /*PRG# 2101*/ NORIX_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(:seq_romaneio, :sequencial_pedido); END;)")));
            desfaz->ParamByName(QStringLiteral("seq_romaneio"))->SetValue(p.romaneio);
            desfaz->ParamByName(QStringLiteral("sequencial_pedido"))->SetValue(p.pedido);
            desfaz->ExecSQL();
            // Redelivery orders leave the retained ICMS-ST control as it is. For the others the
            // order of the two calls matters: the release reads the rows which the removal
            // deletes.
            if (!p.reentrega) {
                liberarIcmsStRetido(p.notaSaida.toString());
                removerControleICMSSTRetido(p.notaSaida);
            }
            transacao.Commit();
        }
    } catch (...) {
        // The list is refreshed on failure too, because orders earlier in the loop may already be
        // committed and must not stay on screen as invoiced. The error then goes on to the caller.
        habilitarOperacoes(true, true);
        atualizarDocumentos(selecao);
        throw;
    }
    ui::MessageDlg(QStringLiteral("Processamento Concluído!"), ui::mtInformation, {ui::mbOK});
    atualizarDocumentos(selecao);
    habilitarOperacoes(true, true);
}

// ---- term of commitment ------------------------------------------------------------------------

void TF_eDoc::btnTermoCompromissoClick(core::TObject*)
{
    // Opened on first use and left open, so later clicks read the parameters already loaded.
    if (!Q_ParametrosVenda->Active())
        abreParametrosVenda();
    // A company without a parameter row and one whose row has no document set both end in the same
    // warning.
    db::TField* modelo = Q_ParametrosVenda->IsEmpty()
                             ? nullptr
                             : Q_ParametrosVenda->FieldByName(QStringLiteral("ID_DOCUMENTO_TERMO_COMPROMISSO"));
    if (!modelo || modelo->IsNull()) {
        ui::MessageDlg(QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso nos "
                                      "Parâmetros Comerciais aba Faturamento. Verifique!"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    // The loads of the invoices ticked on the load tab, one a line.
    LimpaClausulaIn(1);
    // Must follow the clearing of list 1 and precede the query, which finds the loads through the
    // invoices in that list.
    marcaSelecionados(DBTVRomaneio, QStringLiteral("ID_NOTA_FISCAL"));
    // DISTINCT because several ticked invoices may share a load, which must be printed once;
    // invoices without a load are left out.
    core::Owned<db::TQuery> cargas(CriaQuery(nullptr, QStringLiteral("Q_RomaneiosTermo"), QStringLiteral(R"(/*PRG# 2101*/
SELECT DISTINCT S.SEQUENCIAL_ROMANEIO
  FROM NORIX_MAT.NOTA_SAIDA S
 WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND S.SEQUENCIAL_ROMANEIO IS NOT NULL
 ORDER BY S.SEQUENCIAL_ROMANEIO)")));
    cargas->Open();
    QStringList romaneios;
    for (; !cargas->Eof(); cargas->Next())
        romaneios << cargas->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsString();
    // Nothing ticked, or only invoices without a load: the method ends without a message.
    if (romaneios.isEmpty())
        return;
    core::Owned<TF_ImprimeDocumento> janela(core::Create<TF_ImprimeDocumento>(this));
    F_ImprimeDocumento = janela.get();
    db::TParams parametros;
    // All the loads travel in one text parameter: loads 101 and 102 become "101", a line break,
    // "102".
    parametros.CreateParam(db::ftString, QStringLiteral("SEQUENCIAL_ROMANEIO"), db::ptInput)
        ->SetAsString(romaneios.join(QStringLiteral("\r\n")));
    janela->ImprimeDocumentoSemTela(modelo->AsFloat(), parametros, janela->B_Visualiza);
}

// ---- small services ----------------------------------------------------------------------------

bool TF_eDoc::possuiGuiaRecolhimento(double id_ordem_compra_gado, double codigo_empresa)
{
    // MAX without GROUP BY returns a row even when the order does not exist or belongs to another
    // company, and NVL turns that into 0, so the fields can be read without an IsEmpty test.
    // COUNT(G.NUMERO_GUIA) skips guides without a number. The answer is true only with the
    // parameter at 1 and at least one numbered guide.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GuiaRecolhimento"), QStringLiteral(R"(/*PRG# 2101*/
SELECT NVL(MAX(P.INFORMAR_GUIA_RECOLHIMENTO), 0) INFORMAR,
       (SELECT COUNT(G.NUMERO_GUIA) FROM NORIX_PEC.ORDEM_COMPRA_GUIA_REC_ICMS G
         WHERE G.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO) GUIAS
  FROM NORIX_PEC.ORDEM_COMPRA_GADO O, NORIX_PEC.PARAMETRO_ORDEM_COMPRA_GADO P
 WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND P.ID_PARAMETRO_ORDEM_COMPRA_GADO = O.ID_PARAMETRO_ORDEM_COMPRA_GADO)")));
    q->ParamByName(QStringLiteral("ID_ORDEM_COMPRA_GADO"))->SetAsFloat(id_ordem_compra_gado);
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(codigo_empresa);
    q->Open();
    return q->FieldByName(QStringLiteral("INFORMAR"))->AsInteger() == 1 && q->FieldByName(QStringLiteral("GUIAS"))->AsInteger() > 0;
}

// Follows the cattle order through its settlements to the slaughter lots, then to the slaughter
// report holding the same lot on the same date. One closed report is enough for true, even if
// other lots of the order are still open.
bool TF_eDoc::possuiApuracaoAbateFechada(int id_ordem_compra_gado)
{
    // Closed means a closing date and a situation other than A. The NVL matters: a null SITUACAO
    // compared directly with A would not be true, and a closed report without a situation would
    // drop out of the count.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ApuracaoAbateFechada"), QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD
  FROM NORIX_PEC.ACERTO A, NORIX_PEC.ACERTO_LOTE AL, NORIX_PEC.LOTE_ABATE L,
       NORIX_PCP.SIGSIF_APURACAO_ABATE S, NORIX_PCP.SIGSIF_APURACAO_ABATE_LOTE SL
 WHERE A.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND AL.ID_ACERTO = A.ID_ACERTO
   AND L.ID_LOTE_ABATE = AL.ID_LOTE_ABATE
   AND S.DATA_ABATE = L.DATA_ABATE
   AND SL.ID_SIGSIF_APURACAO_ABATE = S.ID_SIGSIF_APURACAO_ABATE
   AND SL.ID_LOTE_ABATE = L.ID_LOTE_ABATE
   AND S.FECHAMENTO_DATA IS NOT NULL
   AND NVL(S.SITUACAO, ' ') <> 'A')")));
    q->ParamByName(QStringLiteral("ID_ORDEM_COMPRA_GADO"))->SetAsInteger(id_ordem_compra_gado);
    q->Open();
    return q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0;
}

// Both ends of the range are valid: for an individual 920 and 969 pass, while 919 and 970 raise
// the exception. For any other issuer the series is not checked.
void TF_eDoc::verificarSerieEmitentePF(int serie, bool pessoaFisica)
{
    if (pessoaFisica && (serie < 920 || serie > 969))
        throw core::Exception(QStringLiteral("Atenção! Série ") + QString::number(serie)
                              + QStringLiteral(" não permitida para emitente Pessoa Física. Para este tipo de emitente "
                                               "utilize série entre 920 e 969"));
}
