// The manager window's print panel for companies without NF-e: the selected invoices printed on
// the pre-printed form of their category's stored layout, each then "printed" ('A'), and printed
// invoices cancelled, whole ("Integral") or with their form printed again ("Formulário").
#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"
#include "edoc/layouts/U_LayoutNotaFiscal.h"

#include "framework/Componentes.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/Dialogs.h"

namespace {

QString erro(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// A name the query does not return is passed over silently, so a misspelt field shows up only as
// an unformatted value on the form.
void formataCampos(db::TDataSet* ds, std::initializer_list<const char*> campos, const QString& formato)
{
    for (const char* c : campos)
        if (db::TField* f = ds->FindField(QLatin1String(c)))
            f->DisplayFormat = formato;
}

} // namespace

// The outer joins keep the invoice's row even when it has no goods exit or no category. Its layout
// id is then 0 through the NVL, which is the value the print run tests to refuse it.
const QString& TF_eDoc::sqlNotaFiscalImpressao()
{
    static const QString sql = QStringLiteral(R"(/*PRG# 2101*/
SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.ESPECIE, N.DATA_EMISSAO, N.DATA_SAIDA_ENTRADA,
       N.NATUREZA_OPERACAO, N.NOME_DEST, N.CNPJ_CPF_DEST, N.IE_DEST, N.LOGRADOURO_DEST, N.NUMERO_DEST,
       N.COMPLEMENTO_DEST, N.BAIRRO_DEST, N.MUNICIPIO_DEST, N.UF_DEST, N.CEP_DEST, N.TELEFONE_DEST,
       N.BASE_ICMS, N.VALOR_ICMS, N.VALOR_PRODUTOS, N.VALOR_FRETE, N.VALOR_SEGURO, N.VALOR_DESCONTO, N.VALOR_IPI,
       N.OUTRAS_DESPESAS, N.VALOR_TOTAL, N.XNOME_TRANS, N.CPF_CNPJ_TRANS, N.PLACA_VEICULO, N.UF_VEICULO,
       N.QUANTIDADE_VOLUME, N.ESPECIE_VOLUME, N.PESO_BRUTO, N.PESO_LIQUIDO, S.OBSERVACOES_CORPO,
       TRIM(NORIX.EXTENSO(N.VALOR_TOTAL)) VALOR_EXTENSO, NVL(C.ID_LAYOUT_NOTA_FISCAL, 0) ID_LAYOUT_NOTA_FISCAL,
       C.DESCRICAO DESC_CATEGORIA
  FROM NORIX_NFE.NOTA_FISCAL N, NORIX_MAT.NOTA_SAIDA S, NORIX_VEN.CATEGORIA_PEDIDO C
 WHERE S.ID_NOTA_FISCAL(+) = N.ID_NOTA_FISCAL
   AND C.SEQUENCIAL_CATEGORIA_PEDIDO(+) = S.SEQUENCIAL_CATEGORIA_PEDIDO
   AND N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)");
    return sql;
}

const QString& TF_eDoc::sqlItemNotaImpressao()
{
    static const QString sql = QStringLiteral(R"(/*PRG# 2101*/
SELECT I.NUMERO_ITEM, I.CODIGO_PRODUTO, I.DESCRICAO, I.UNIDADE, I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_TOTAL
  FROM NORIX_NFE.ITEM_NOTA I
 WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
 ORDER BY I.NUMERO_ITEM)");
    return sql;
}

// Has to run before the first print: the three queries are kept by the window and reopened for
// each invoice, and the print and cancel buttons get their handlers here.
void TF_eDoc::criarControlesImpressao()
{
    Q_NotaFiscal = CriaQuery(this, QStringLiteral("Q_NotaFiscal"), sqlNotaFiscalImpressao());
    Q_ItemNota = CriaQuery(this, QStringLiteral("Q_ItemNota"), sqlItemNotaImpressao());
    ppQ_Reports = CriaQuery(this, QStringLiteral("ppQ_Reports"), QStringLiteral(
        "SELECT * FROM NORIX_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :ID_LAYOUT_NOTA_FISCAL"));
    btnImprimeNota->OnClick = ui::Method(this, &TF_eDoc::btnImprimeNotaClick);
    BtnCancelaIntegral->OnClick = ui::Method(this, &TF_eDoc::BtnCancelaIntegralClick);
    BtnCancelaFormulario->OnClick = ui::Method(this, &TF_eDoc::BtnCancelaFormularioClick);
}

// The active tab decides which of the two selections is printed.
void TF_eDoc::btnImprimeNotaClick(core::TObject*)
{
    imprimirNotasFormulario(abaNFSeAtiva() ? selecionarNFSe() : selecionarNFe());
}

// Whole and form cancellations share one path; the number passed on, 0 here and 1 for the form,
// reaches the cancel dialog as its imprime.
void TF_eDoc::BtnCancelaIntegralClick(core::TObject*)
{
    cancelarImpressao(0);
}

void TF_eDoc::BtnCancelaFormularioClick(core::TObject*)
{
    cancelarImpressao(1);
}

// Refuses the selection as a whole: one invoice not in 'D' stops the others as well. On success
// the cursor is left at the end, so the caller has to go back to the first row before reading.
bool TF_eDoc::verificarSelecaoImpressao(db::TQuery* selecao)
{
    if (!selecao->Active() || selecao->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), ui::mtWarning, {ui::mbOK});
        return false;
    }
    // 50 invoices pass, 51 are refused.
    if (selecao->RecordCount() >= 51) {
        ui::MessageDlg(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas"), ui::mtWarning,
                       {ui::mbOK});
        return false;
    }
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        if (selecao->FieldByName(QStringLiteral("SITUACAO"))->AsString() != u"D") {
            ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!"), ui::mtWarning,
                           {ui::mbOK});
            return false;
        }
    return true;
}

// The layout window is created for this one call and released when the method ends.
void TF_eDoc::AtribuiPropriedadesImpressora()
{
    core::Owned<TF_LayoutNotaFiscal> layouts(core::Create<TF_LayoutNotaFiscal>(this));
    layouts->SetCustomForm(QStringLiteral("Custom"), 18, 18);
}

// Gives each invoice an empty report. The previous one is destroyed first, together with whatever
// it still holds, so nothing may keep a reference into it after this call. On the first call the
// pointer must be null or a live report.
void TF_eDoc::CriaNovoReport()
{
    delete CurrentReport;
    CurrentReport = new rpt::TReport(this);
    CurrentReport->SetName(QStringLiteral("CurrentReport"));
}

// Points both queries at one invoice. They are closed before the parameter changes so that Open
// reads the new invoice, and the formats are set afterwards, when the fields can be found by name.
void TF_eDoc::abrirDadosNotaImpressao(double id_nota)
{
    for (db::TQuery* q : {Q_NotaFiscal, Q_ItemNota}) {
        q->Close();
        q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota);
        q->Open();
    }
    formataCampos(Q_NotaFiscal, {"BASE_ICMS", "VALOR_ICMS", "VALOR_PRODUTOS", "VALOR_FRETE", "VALOR_SEGURO", "VALOR_DESCONTO",
                           "VALOR_IPI", "OUTRAS_DESPESAS", "VALOR_TOTAL"},
            QStringLiteral("#,0.00"));
    formataCampos(Q_ItemNota, {"VALOR_UNITARIO", "VALOR_TOTAL"}, QStringLiteral("#,0.00"));
    // Quantities show up to three decimals and drop trailing zeros: 2.500 shows as 2.5 and 2.000
    // as 2, while the amounts keep two fixed decimals.
    formataCampos(Q_ItemNota, {"QUANTIDADE"}, QStringLiteral("#,0.###"));
}

// The update and its commit run in one block, so the invoice stays 'A' even if a later one stops
// the run. An abort passes through unchanged; other errors are thrown again with the step named in
// front.
void TF_eDoc::setarNotaImpressa(double id_nota)
{
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_NotaImpressa"), QStringLiteral(
            "begin\n  update norix_nfe.nota_fiscal set situacao = 'A' where id_nota_fiscal = :id_nota;\n  commit;\nend;")));
        q->ParamByName(QStringLiteral("id_nota"))->SetValue(id_nota);
        q->ExecSQL();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Problemas ao setar a situação da Nota para Impressa! \r") + erro(e));
    }
}

// Copies the selection, has the number confirmed, settles the printer, then lays out each invoice
// with its category's layout. On a printer each one goes out and is marked in turn; to a file the
// pages are gathered and the marking waits for the end. Once the selection is accepted, every way
// out refreshes the document list.
void TF_eDoc::imprimirNotasFormulario(db::TQuery* selecao)
{
    if (!verificarSelecaoImpressao(selecao))
        return;
    struct Nota {
        double id;
        double numero;
    };
    // The run works from this copy and does not depend on the cursor of selecao. The file path
    // also goes through it a second time to mark the invoices.
    QList<Nota> notas;
    const auto notaImpressa = [this](double id, double numero) {
        setarNotaImpressa(id);
        exibirLog(QStringLiteral("Nota ") + QString::number(numero, 'f', 0) + QStringLiteral(" impressa."), ui::clGreen);
    };
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        notas << Nota{selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat(),
                      selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsFloat()};
    try {
        AtribuiPropriedadesImpressora();
        {
            core::Owned<TF_eDocValidaNumeroNota> confirma(core::Create<TF_eDocValidaNumeroNota>(this));
            // Only the first number is put to the user. first() is valid here because an empty
            // selection was refused above.
            confirma->v_numero_nota = notas.first().numero;
            if (confirma->ShowModal() != ui::mrOk) {
                atualizarDocumentos(selecao);
                return;
            }
        }
        // Trimmed, so that a preference of blanks counts as none and leads to the print dialog.
        QString impressora = Q_UsuarioPreferencias->Active() && !Q_UsuarioPreferencias->IsEmpty()
                                 ? Q_UsuarioPreferencias->FieldByName(QStringLiteral("IMPRESSORA"))->AsString().trimmed()
                                 : QString();
        // Without a printer of the user's preference the user chooses one, or a PDF file: a
        // station without a printer prints to a file. Cancelled, nothing is printed.
        QString arquivo;
        if (impressora.isEmpty()) {
            ui::TPrintDialog dialogo(nullptr);
            dialogo.PrinterName = rpt::PrinterSettings().printerName;
            if (!dialogo.Execute()) {
                atualizarDocumentos(selecao);
                return;
            }
            impressora = dialogo.PrinterName;
            // Stays empty for a printer. Below, an empty arquivo selects printing one by one and a
            // filled one the single job.
            arquivo = dialogo.OutputFile;
        }
        // To a file the notes are one job, written once every note is laid out (a note that stops
        // the run leaves no file); a note is printed ('A') only once its job went out.
        rpt::TPreparedReport paginas;
        for (const Nota& n : notas) {
            CriaNovoReport();
            abrirDadosNotaImpressao(n.id);
            const double layout = Q_NotaFiscal->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->AsFloat();
            // A missing layout ends the run, not just this invoice. With three invoices and the
            // second without a layout, a printer has already put out the first, now 'A', and the
            // third is not tried; to a file nothing is written and none is marked.
            if (layout <= 0)
                throw core::Exception(QStringLiteral("Layout não cadastrado na Categoria ")
                                      + Q_NotaFiscal->FieldByName(QStringLiteral("DESC_CATEGORIA"))->AsString()
                                      + QStringLiteral("! Por favor, verifique!"));
            ppQ_Reports->Close();
            ppQ_Reports->ParamByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->SetValue(layout);
            ppQ_Reports->Open();
            // Read before the check for a missing row because the error messages need it, hence
            // the guard on an empty result.
            const QString nome = ppQ_Reports->IsEmpty() ? QString() : ppQ_Reports->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
            const QString linha = QStringLiteral("\"%1\" (%2)").arg(nome, QString::number(layout, 'f', 0));
            // A layout without a row and one whose template is null end the same way, before the
            // template is read.
            if (ppQ_Reports->IsEmpty() || ppQ_Reports->FieldByName(QStringLiteral("LAYOUT"))->IsNull())
                throw core::Exception(QStringLiteral("O layout ") + linha + QStringLiteral(" da Categoria ")
                                      + Q_NotaFiscal->FieldByName(QStringLiteral("DESC_CATEGORIA"))->AsString()
                                      + QStringLiteral(" não tem modelo gravado! Por favor, verifique!"));
            try {
                // The two names tie the template to the open queries, so they have to match the
                // names used inside the stored layouts.
                rpt::LoadTemplate(*CurrentReport, ppQ_Reports->FieldByName(QStringLiteral("LAYOUT"))->AsString(),
                                  {{QStringLiteral("RBpp_NotaFiscal"), Q_NotaFiscal}, {QStringLiteral("RBpp_ItemNota"), Q_ItemNota}});
            } catch (const rpt::ETemplateError& e) {
                throw core::Exception(QStringLiteral("O layout ") + linha + QStringLiteral(" não pôde ser lido: ") + e.message());
            }
            CurrentReport->Title = QStringLiteral("Nota ") + QString::number(n.numero, 'f', 0);
            if (!arquivo.isEmpty()) {
                // A reference into the current report, which CriaNovoReport destroys on the next
                // turn. The pages are therefore copied into paginas at once.
                const rpt::TPreparedReport& dela = CurrentReport->PrepareForPrinter();
                paginas.insert(paginas.end(), dela.begin(), dela.end());
                continue;
            }
            // Printed first and marked after: if the print throws, the invoice is still in 'D' and
            // can be selected again.
            CurrentReport->PrintTo(impressora);
            notaImpressa(n.id, n.numero);
        }
        if (!arquivo.isEmpty()) {
            // Written before the marking loop, so a failure to write the file leaves every invoice
            // of the run unmarked.
            rpt::Spooler().PrintPages(paginas, {impressora, arquivo, rpt::PrinterSettings().paper.name},
                                      QStringLiteral("Notas"));
            for (const Nota& n : notas)
                notaImpressa(n.id, n.numero);
            ui::ShowMessage(QStringLiteral("Arquivo PDF gerado em: ") + arquivo);
        }
        // Read again after the marking so that the window shows the new states. The two handlers
        // below refresh too, as invoices before the failure may already be 'A'.
        atualizarDocumentos(selecao);
    } catch (const core::EAbort&) {
        atualizarDocumentos(selecao);
        throw;
    } catch (const std::exception& e) {
        atualizarDocumentos(selecao);
        // Other errors end here, in the log and a message box; the caller sees only an abort.
        exibirLog(erro(e), ui::clRed);
        ui::MessageDlg(erro(e), ui::mtError, {ui::mbOK});
    }
}

// Checks the selection, asks for confirmation, then hands the work to gerenciaCancelamento with
// the dialog. The print controls are locked meanwhile, and each way out after the locking has to
// unlock them.
void TF_eDoc::cancelarImpressao(int pImprime)
{
    db::TQuery* selecao = abaNFSeAtiva() ? selecionarNFSe() : selecionarNFe();
    if (!verificaSelecaoCancelamento(selecao))
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"), ui::mtConfirmation, {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    core::Owned<TF_eDocCancelamento> dialogo(core::Create<TF_eDocCancelamento>(this, this, selecao, TabSheetRomaneio->TabVisible()));
    dialogo->imprime = pImprime;
    // Both are fields of the window and outlive a run. They are cleared so that a reason or a
    // confirmation from an earlier cancellation does not count for this one.
    vJustificativaCancelamento.clear();
    vCancelamentoConfirmado = false;
    habilitaControlesImpressao(false, false);
    try {
        gerenciaCancelamento(selecao, dialogo.get());
        if (vCancelamentoConfirmado && TabSheetNFe->TabVisible()) {
            GroupBoxCancelamento->SetVisible(true);
            GroupBoxCancelamento->SetHeight(50);
        }
    } catch (const core::EAbort&) {
        // Needed here as well, because the rethrow skips the unlocking at the end of the method.
        habilitaControlesImpressao(true, true);
        throw;
    } catch (const std::exception& e) {
        // Refreshed after a failure because some of the invoices may have changed before it.
        atualizarDocumentos(selecao);
        exibirLog(QString(), ui::clRed);
        exibirLog(erro(e), ui::clRed);
    }
    habilitaControlesImpressao(true, true);
}

// The first flag rules the two cancel buttons, the second lets the other two stay usable while the
// first is false. So false with true locks only cancelling, and false with false locks all four.
void TF_eDoc::habilitaControlesImpressao(bool habilitar, bool habilitarCasoException)
{
    BtnCancelaIntegral->SetEnabled(habilitar);
    // The form is printed again only for a load's invoices.
    BtnCancelaFormulario->SetEnabled(habilitar && PageControl1->ActivePage() == TabSheetRomaneio);
    // The panel's receipt and document prints, once their handlers are set.
    for (ui::TButton* b : {btnDocumentosImpressao, btnComprovanteImpressao})
        b->SetEnabled(b->OnClick && (habilitar || habilitarCasoException));
}
