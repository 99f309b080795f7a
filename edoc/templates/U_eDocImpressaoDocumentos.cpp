/*
 * Finds which documents the chosen CT-e have and, on a click, fills, previews or prints them.
 * Executa stores the ids in key list 16 and shows the window; FormShow runs the union query over
 * that list and turns its TIPO column into ticked boxes; the click handler then walks the same
 * open rows again. Template rows are gathered as filled files and made PDF together after the
 * loop, report rows are shown or printed one by one inside it, and the last two types go to the
 * owning TF_eDoc. The key list must be filled before the window is shown.
 */
#include "edoc/templates/U_eDocImpressaoDocumentos.h"

#include <QDir>

#include "edoc/U_eDoc.h"
#include "edoc/templates/DadosModelo.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

// Set by Executa while its window is open and cleared by the window's destructor, so it is null
// outside a run.
TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos = nullptr;

namespace {

const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

// The documents of the CT-e of key list 16: contracts of subcontracted trips (the company's
// contract model) and the declarations of the carrier that pays the freight. NOME_ARQUIVO_MODELO
// and DESCRICAO are ours: the model's own file name is made safe before use, and a report model
// is loaded by its description.
const char* const kDocumentosCTe = R"(SELECT M.ID_MODELO_DOCUMENTO, 'CO' TIPO, M.NOME_ARQUIVO || '-' || C.ID_CTE NOME_ARQUIVO,
       M.NOME_ARQUIVO NOME_ARQUIVO_MODELO, M.DESCRICAO, M.MODELO, M.TIPO TIPO_DOCUMENTO,
       C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
  FROM NORIX_FIS.CTE C, NORIX_VEN.PARAMETROS P, NORIX.MODELO_DOCUMENTO M
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 16)
   AND P.CODIGO_EMPRESA = C.CODIGO_EMPRESA
   AND M.ID_MODELO_DOCUMENTO = P.ID_MODELO_DOCUMENTO_CONTRATO
   AND NVL(C.TIPO_CTE, 0) IN (0, 3)
   AND EXISTS (SELECT 1
                 FROM NORIX_FIS.CTE_VIAGEM V
                WHERE V.SUBCONTRATACAO = 1
                  AND (V.ID_CTE_VIAGEM = C.ID_CTE_VIAGEM
                       OR V.ID_CTE_VIAGEM IN (SELECT VP.ID_CTE_VIAGEM
                                                FROM NORIX_FIS.CTE_VIAGEM_PEDIDO VP
                                               WHERE VP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO)))
   AND NOT EXISTS (SELECT 1
                     FROM NORIX_VEN.TRANSPORTADORA T, NORIX_FIS.EMPRESA E
                    WHERE T.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE
                      AND NVL(T.CGC, T.CPF) = E.CGC)
   AND %1
UNION ALL
SELECT M.ID_MODELO_DOCUMENTO, 'DE' TIPO, M.NOME_ARQUIVO || '-' || C.ID_CTE NOME_ARQUIVO,
       M.NOME_ARQUIVO NOME_ARQUIVO_MODELO, M.DESCRICAO, M.MODELO, M.TIPO TIPO_DOCUMENTO,
       C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
  FROM NORIX_FIS.CTE C, NORIX_VEN.DOCUMENTOS_TRANSPORTADORA D, NORIX.MODELO_DOCUMENTO M
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 16)
   AND D.CODIGO_EMPRESA = C.CODIGO_EMPRESA
   AND D.ID_ENTIDADE = DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_ID_ENTIDADE, 1, C.EXPEDIDOR_ID_ENTIDADE,
                              2, C.RECEBEDOR_ID_ENTIDADE, 3, C.DESTINATARIO_ID_ENTIDADE, 4, C.TOMADOR_ID_ENTIDADE)
   AND M.ID_MODELO_DOCUMENTO = D.ID_MODELO_DOCUMENTO
   AND NVL(C.TIPO_CTE, 0) IN (0, 3)
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIS.CTE S WHERE S.ID_CTE_SUBSTITUIDO = C.ID_CTE)
   AND %1
UNION ALL
SELECT 0 ID_MODELO_DOCUMENTO, 'CA' TIPO, NULL NOME_ARQUIVO, NULL NOME_ARQUIVO_MODELO, NULL DESCRICAO, NULL MODELO,
       NULL TIPO_DOCUMENTO, C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
  FROM NORIX_FIS.CTE C
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 16)
   AND NVL(C.TIPO_CTE, 0) IN (0, 3)
   AND EXISTS (SELECT 1 FROM NORIX_FIS.CTE_CARTA_FRETE F WHERE F.ID_CTE = C.ID_CTE)
   AND NOT EXISTS (SELECT 1
                     FROM NORIX_VEN.TRANSPORTADORA T, NORIX_FIS.EMPRESA E
                    WHERE T.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE
                      AND NVL(T.CGC, T.CPF) = E.CGC)
UNION ALL
SELECT 0 ID_MODELO_DOCUMENTO, 'AB' TIPO, NULL NOME_ARQUIVO, NULL NOME_ARQUIVO_MODELO, NULL DESCRICAO, NULL MODELO,
       NULL TIPO_DOCUMENTO, C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
  FROM NORIX_FIS.CTE C
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 16)
   AND EXISTS (SELECT 1
                 FROM NORIX_FIS.CTE_VIAGEM_ABASTECIMENTO A
                WHERE A.ID_CTE_VIAGEM = C.ID_CTE_VIAGEM
                   OR A.ID_CTE_VIAGEM IN (SELECT VP.ID_CTE_VIAGEM
                                            FROM NORIX_FIS.CTE_VIAGEM_PEDIDO VP
                                           WHERE VP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO))
 ORDER BY 8, 2)";

} // namespace

TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(core::TComponent* owner) : TF_Print_Form5(owner)
{
    SetName(QStringLiteral("F_eDocImpressaoDocumentos"));
    SetCaption(QStringLiteral("Impressão de Documentos"));
    SetClientWidth(330);
    SetClientHeight(170);
    chkContrato = CriaCheckBox(this, this, QStringLiteral("chkContrato"), QStringLiteral("Contrato Prestação Serviço"), 16, 56, 260);
    chkDeclaracao = CriaCheckBox(this, this, QStringLiteral("chkDeclaracao"), QStringLiteral("Declaração"), 16, 82, 260);
    chkCartaFrete = CriaCheckBox(this, this, QStringLiteral("chkCartaFrete"), QStringLiteral("Carta Frete"), 16, 108, 260);
    chkAbastecimento = CriaCheckBox(this, this, QStringLiteral("chkAbastecimento"), QStringLiteral("Abastecimento Viagem"), 16, 134, 260);
    // QString::arg replaces both %1 marks, so the contract and the declaration branches share one
    // condition on the model. The other two branches have no model row and take none. The query is
    // only prepared here; FormShow opens it, when key list 16 is filled.
    ppQ_Reports = CriaQuery(this, QStringLiteral("ppQ_Reports"), QString::fromUtf8(kDocumentosCTe).arg(QString::fromUtf8(modelos::kModeloPermitido)));
    ds_Reports = CriaFonte(this, QStringLiteral("ds_Reports"), ppQ_Reports);
    // Creation: the user's temporary folder; the documents themselves go to a private folder.
    DiretorioTemp = QDir::tempPath();
}

TF_eDocImpressaoDocumentos::~TF_eDocImpressaoDocumentos()
{
    // The test keeps a newer window's pointer intact when an older window is destroyed after it.
    if (F_eDocImpressaoDocumentos == this)
        F_eDocImpressaoDocumentos = nullptr;
}

void TF_eDocImpressaoDocumentos::Executa(core::TComponent* owner, const QList<double>& idsCTe)
{
    // The list is emptied first so that ids of an earlier run do not bring in their documents.
    // With no ids the query gives no rows, FormShow leaves the four boxes off and disabled, and a
    // click ends in the warning that a type is needed.
    U_NORIX::LimpaClausulaIn(16);
    for (double id : idsCTe)
        U_NORIX::InsereClausulaIn(16, id);
    // Owned frees the window when Executa ends, also through an exception, and the destructor then
    // clears the global pointer.
    core::Owned<TF_eDocImpressaoDocumentos> janela(core::Create<TF_eDocImpressaoDocumentos>(owner));
    F_eDocImpressaoDocumentos = janela.get();
    janela->ShowModal();
}

void TF_eDocImpressaoDocumentos::FormShow(core::TObject* Sender)
{
    TF_Print_Form5::FormShow(Sender);
    // Closed and opened again so that the rows match the key list as it stands at this showing.
    ppQ_Reports->Close();
    ppQ_Reports->Open();
    // The boxes start off and disabled, and a row of their type switches them on. Rows CO, CO and
    // CA, for example, leave the contract and the freight letter ticked and the other two out of
    // the user's reach.
    for (ui::TCheckBox* c : {chkContrato, chkDeclaracao, chkCartaFrete, chkAbastecimento}) {
        c->SetChecked(false);
        c->SetEnabled(false);
    }
    for (ppQ_Reports->First(); !ppQ_Reports->Eof(); ppQ_Reports->Next()) {
        const QString tipo = ppQ_Reports->FieldByName(QStringLiteral("TIPO"))->AsString();
        ui::TCheckBox* c = tipo == QLatin1String("CO")   ? chkContrato
                           : tipo == QLatin1String("DE") ? chkDeclaracao
                           : tipo == QLatin1String("CA") ? chkCartaFrete
                           : tipo == QLatin1String("AB") ? chkAbastecimento
                                                         : nullptr;
        // A TIPO outside the four codes gives a null pointer and is passed over. A second row of
        // the same type just repeats the setting.
        if (c) {
            c->SetEnabled(true);
            c->SetChecked(true);
        }
    }
    // Looked up once per showing; the click handler relies on this value to decide whether
    // template models can be made.
    Software = modelos::DetectaSoftware();
}

// Serves both buttons, as B_ImprimeClick forwards here with its own Sender. The checks come first
// and leave with nothing produced; then come the model documents, and last the manager's reports.
void TF_eDocImpressaoDocumentos::B_VisualizaClick(core::TObject* Sender)
{
    const bool imprime = Sender == B_Imprime;
    if (!chkContrato->Checked() && !chkDeclaracao->Checked() && !chkCartaFrete->Checked() && !chkAbastecimento->Checked()) {
        ui::MessageDlg(QStringLiteral("É Necessário Informar um Tipo de Documento!"), ui::mtWarning, {ui::mbOK});
        return;
    }
    // Runs over the whole result, also rows whose type is not ticked, and stops at the first match
    // before a document is made. SITUACAO other than "A" blocks only with FORMA_EMISSAO 1; a row
    // with FORMA_EMISSAO 5, say, passes whatever its situation.
    for (ppQ_Reports->First(); !ppQ_Reports->Eof(); ppQ_Reports->Next())
        if (ppQ_Reports->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("A")
            && ppQ_Reports->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger() == 1) {
            ui::MessageDlg(QStringLiteral("O CT-e ") + ppQ_Reports->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString()
                               + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique."),
                           ui::mtWarning, {ui::mbOK});
            return;
        }
    if (chkContrato->Checked() || chkDeclaracao->Checked()) {
        cont = 0;
        QStringList documentos;
        // One folder serves the whole click: the filled files are written here and ConvertePdf
        // puts their PDFs beside them.
        const QString pasta = modelos::NovaPastaExecucao();
        for (ppQ_Reports->First(); !ppQ_Reports->Eof(); ppQ_Reports->Next()) {
            const QString tipo = ppQ_Reports->FieldByName(QStringLiteral("TIPO"))->AsString();
            // CA and AB rows carry no model and are left to the manager's reports after this loop.
            if (!((tipo == QLatin1String("CO") && chkContrato->Checked()) || (tipo == QLatin1String("DE") && chkDeclaracao->Checked())))
                continue;
            QString tipoDocumento;
            try {
                // Key list 17 is cleared for each row so that it holds just this CT-e by the time
                // the model's data is built below.
                U_NORIX::LimpaClausulaIn(17);
                U_NORIX::InsereClausulaIn(17, ppQ_Reports->FieldByName(QStringLiteral("ID_CTE"))->AsFloat());
                ++cont;
                tipoDocumento = ppQ_Reports->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->AsString();
            } catch (const core::EAbort&) {
                // An EAbort ends the whole click, so files already filled are not converted
                // either. Other exceptions caught here cost only their own row.
                throw;
            } catch (const std::exception&) {
                ui::Application->MessageBox(QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"),
                                            kAdvertencia, ui::MB_OK | ui::MB_ICONERROR);
                continue;
            }
            const double idModelo = ppQ_Reports->FieldByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->AsFloat();
            // Built anew for each row and declared outside the branches, so the data outlives the
            // template or report that uses it.
            modelos::TDadosModelo dados(this, QStringLiteral("RBspd_"));
            // Only "R" selects the report engine; another value, or an empty one, is treated as an
            // office template.
            if (tipoDocumento != QLatin1String("R")) {
                if (Software == QLatin1String("NENHUM")) {
                    ui::Application->MessageBox(QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!\r"
                                                               "Verifique a instalação do Microsoft Office ou OpenOffice"),
                                                kAdvertencia, ui::MB_OK | ui::MB_ICONERROR);
                    // Skips this row alone. Report models later in the loop do not need the office
                    // suite and are still produced.
                    continue;
                }
                try {
                    const QString nomeModelo = ppQ_Reports->FieldByName(QStringLiteral("NOME_ARQUIVO_MODELO"))->AsString();
                    // The template is read before its data is built, so a damaged file ends in the
                    // message below without running Monta.
                    const auto modelo = modelos::TModeloOffice::Abre(
                        ppQ_Reports->FieldByName(QStringLiteral("MODELO"))->Value().toByteArray(), nomeModelo);
                    dados.Monta(idModelo, true);
                    // NomeSeguro drops the extension and the CT-e id is added: "contrato.odt" with
                    // ID_CTE 4512 gives "contrato-4512". The id keeps apart the files that one
                    // model makes for several CT-e in the shared folder.
                    documentos << modelos::PreencheDocumentos(
                        modelo, dados.Masters(), pasta,
                        modelos::NomeSeguro(nomeModelo) + QLatin1Char('-')
                            + ppQ_Reports->FieldByName(QStringLiteral("ID_CTE"))->AsString());
                } catch (const core::EAbort&) {
                    throw;
                } catch (const std::exception& e) {
                    ui::MessageDlg(QStringLiteral("Não foi possível acessar o modelo do OpenOffice.\r\nVerifique se existe layout "
                                                  "do modelo cadastrado ou se o mesmo não está sendo visualizado!\r\n")
                                       + QString::fromUtf8(e.what()),
                                   ui::mtWarning, {ui::mbOK});
                }
            } else {
                try {
                    dados.Monta(idModelo, true);
                    // Declared inside the try block, so the report is destroyed before dados,
                    // whose pipelines it was loaded with.
                    core::Owned<rpt::TReport> relatorio(new rpt::TReport(this));
                    CurrentReport = relatorio.get();
                    // For a report model the MODELO bytes are the template's text in UTF-8, not a
                    // zip or an office file.
                    rpt::LoadTemplate(*relatorio, QString::fromUtf8(ppQ_Reports->FieldByName(QStringLiteral("MODELO"))->Value().toByteArray()),
                                      dados.Pipelines());
                    relatorio->Title = ppQ_Reports->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
                    // Opens what Monta left closed; queries already open are not touched. This
                    // must come before printing or previewing, which read them.
                    for (db::TQuery* q : dados.Todas())
                        if (!q->Active())
                            q->Open();
                    if (imprime)
                        relatorio->PrintTo(QString());
                    else
                        Preview(this, relatorio.get());
                    // The report is freed at the end of this block, so the member is reset here
                    // and at the start of both handlers; otherwise it would point at a destroyed
                    // object.
                    CurrentReport = nullptr;
                } catch (const core::EAbort&) {
                    CurrentReport = nullptr;
                    throw;
                } catch (const std::exception& e) {
                    CurrentReport = nullptr;
                    ui::MessageDlg(QStringLiteral("O modelo ") + ppQ_Reports->FieldByName(QStringLiteral("DESCRICAO"))->AsString()
                                       + QStringLiteral(" não pôde ser lido: ") + QString::fromUtf8(e.what()),
                                   ui::mtWarning, {ui::mbOK});
                }
            }
        }
        // One run of the office suite makes every document of the click a PDF.
        if (!documentos.isEmpty()) {
            // Rows that failed above are not in the list, so the others still become PDF.
            // ConvertePdf returns before the first file is opened or printed: if it raises, none
            // of them is, and the user sees its message.
            try {
                for (const QString& pdf : modelos::ConvertePdf(documentos, pasta)) {
                    if (imprime)
                        U_NORIX::ImprimeArquivo(pdf);
                    else
                        U_NORIX::AbreArquivo(pdf);
                }
            } catch (const modelos::EModeloDocumento& e) {
                ui::MessageDlg(e.message(), ui::mtWarning, {ui::mbOK});
            }
        }
    }
    // The freight letters and the fuelling orders are the manager's reports.
    if (auto* gerenciador = dynamic_cast<TF_eDoc*>(Owner())) {
        if (chkCartaFrete->Checked())
            gerenciador->imprimeCartaFrete(imprime);
        if (chkAbastecimento->Checked())
            gerenciador->previewAbastecimentoViagem(imprime);
    }
    ui::Application->MessageBox(QStringLiteral("Processo Concluído!"), QStringLiteral(".:: Aviso ::."),
                                ui::MB_OK | ui::MB_ICONINFORMATION);
}

// ---- from the manager -------------------------------------------------------------------------


void TF_eDoc::imprimirDocumentosCTe()
{
    // Copies the ids out of the selection before the window opens.
    db::TQuery* selecao = selecionarCTe();
    QList<double> ids;
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        ids << selecao->FieldByName(QStringLiteral("ID_CTE"))->AsFloat();
    // Passing this as the owner is what lets the click handler find the manager again through
    // Owner(). The call returns when the modal window closes, and the entry-note step follows
    // whether or not something was printed.
    TF_eDocImpressaoDocumentos::Executa(this, ids);
    geraNotaEntradaCartaFrete();
}
