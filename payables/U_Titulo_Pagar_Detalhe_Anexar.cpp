// The attachments of a payable title: the page "Anexos" adds, changes and deletes them through
// TF_Titulo_Pagar_Detalhe_Anexos (the file's bytes stored with the row, in its save) and opens a
// file with the workstation's program; " &Anexos" of the incoming invoices lists the invoice's.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include <QFile>

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "core/Exceptions.h"

using namespace U_NORIX;

// Runs after each opening of the attachments, including the ones Reabre causes, so the buttons
// follow the rows just read. With no rows only adding stays possible. The click handlers test the
// same Enabled flags before they act.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterOpen(db::TDataSet& DataSet)
{
    B_AdicionaAnexos->SetEnabled(true);
    B_ModificaAnexos->SetEnabled(!DataSet.IsEmpty());
    B_ExcluiAnexos->SetEnabled(!DataSet.IsEmpty());
}

// The key is drawn as soon as the row is inserted, before anything is saved, because
// GravaArquivoAnexo later finds the row by it to store the bytes. The title's own key is copied
// from the title, so the title must have one by then.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))
        ->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_TITULO_PAGAR_ANEXOS")));
    DataSet.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
}

// Both tests trim, so a text made only of spaces counts as missing; when both are missing, the
// file is reported first. The test looks at the name, not at the bytes, so changing just the
// description of an existing attachment passes without choosing the file again.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosBeforePost(db::TDataSet& DataSet)
{
    const auto recusa = [](const char* mensagem) {
        ui::MessageDlg(QString::fromUtf8(mensagem), ui::mtError, {ui::mbOK});
        core::Abort();
    };
    if (DataSet.FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString().trimmed().isEmpty())
        recusa("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique.");
    if (DataSet.FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty())
        recusa("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique.");
}

// The row is applied first without its content, and a second UPDATE then fills ARQUIVO by the
// row's key.
void TF_Titulo_Pagar_Detalhe::GravaArquivoAnexo()
{
    // Runs in the attachment's save once its row was applied, inside the same transaction.
    db::TDataSet& DataSet = *Q_TituloPagarAnexos;
    TF_Titulo_Pagar_Detalhe_Anexos* janela = F_Titulo_Pagar_Detalhe_Anexos;
    // An empty path means no file was chosen since the window was shown, as when only the
    // description changed; the bytes already stored are then left alone.
    if (!janela || janela->arquivoAnexado.isEmpty())
        return;
    QFile arquivo(janela->arquivoAnexado);
    // Throwing lets the failure reach the save, where returning quietly would leave a row that
    // names a file but holds no new content.
    if (!arquivo.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("Não foi possível ler o arquivo ") + janela->arquivoAnexado
                              + QStringLiteral("."));
    core::Owned<db::TQuery> grava(CriaQuery(nullptr, QStringLiteral("Q_GravaAnexo"), QStringLiteral(
        "UPDATE /*PRG #4044*/ NORIX_FIN.TITULO_PAGAR_ANEXOS SET ARQUIVO = :ARQUIVO "
        "WHERE ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS")));
    grava->ParamByName(QStringLiteral("ARQUIVO"))->SetAsBlob(arquivo.readAll());
    grava->ParamByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))
        ->SetValue(DataSet.FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))->Value());
    grava->ExecSQL();
    // Cleared only after the UPDATE succeeded: a later save in the same showing does not write the
    // file again, while an exception above leaves the path in place.
    janela->arquivoAnexado.clear();
}

void TF_Titulo_Pagar_Detalhe::B_AdicionaAnexosClick(core::TObject*)
{
    if (B_AdicionaAnexos->Enabled() && Editando()) {
        // An attachment refers to its title by key, so a title still being inserted is saved
        // before its first attachment.
        if (Titulo()->State() == db::dsInsert)
            GravaTituloCom(nullptr);
        TF_Titulo_Pagar_Detalhe_Anexos* janela = F_Titulo_Pagar_Detalhe_Anexos;
        // In this mode the row is inserted here and the window shown directly, so MainTable has to
        // be assigned by hand: the file button in the window works on it.
        if (Devolucao()) {
            janela->MainTable = Q_TituloPagarAnexos;
            Q_TituloPagarAnexos->Insert();
            janela->ShowModal();
        } else {
            janela->NovoRegistro(Q_TituloPagarAnexos);
        }
    }
    if (!Editando())
        Titulo()->Edit();
    // Reading the rows again by the title's key also runs the AfterOpen handler, which enables
    // changing and deleting once a first attachment exists.
    Reabre(Q_TituloPagarAnexos, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
}

void TF_Titulo_Pagar_Detalhe::B_ModificaAnexosClick(core::TObject*)
{
    if (!B_ModificaAnexos->Enabled() || !Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty())
        return;
    if (Titulo()->State() == db::dsInsert) {
        // The key is remembered before the title is saved and located again afterwards, so that
        // the window edits the row the user picked even if the save moved the cursor.
        const QVariant linha = Q_TituloPagarAnexos->FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))->Value();
        GravaTituloCom(nullptr);
        Q_TituloPagarAnexos->Locate(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"), linha);
    }
    TF_Titulo_Pagar_Detalhe_Anexos* janela = F_Titulo_Pagar_Detalhe_Anexos;
    if (Devolucao()) {
        janela->MainTable = Q_TituloPagarAnexos;
        Q_TituloPagarAnexos->Edit();
        janela->ShowModal();
    } else {
        janela->AlteraRegistro(Q_TituloPagarAnexos);
    }
}

void TF_Titulo_Pagar_Detalhe::B_ExcluiAnexosClick(core::TObject*)
{
    if (!B_ExcluiAnexos->Enabled() || !Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty())
        return;
    if (Devolucao()) {
        // Applied at once, within the assistant's transaction: left in the cache, the reopening
        // below would drop it.
        Q_TituloPagarAnexos->Delete();
        Q_TituloPagarAnexos->ApplyUpdates();
        Q_TituloPagarAnexos->CommitUpdates();
    } else {
        F_Titulo_Pagar_Detalhe_Anexos->ExcluiRegistro(Q_TituloPagarAnexos, true, 0);
    }
    // When the last attachment is gone, this reopening finds no rows and the AfterOpen handler
    // disables changing and deleting.
    Reabre(Q_TituloPagarAnexos, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
}

void TF_Titulo_Pagar_Detalhe::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick()
{
    if (!Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty())
        return;
    // The false selects the title's attachments table; the bytes are fetched by key at this
    // moment.
    AbreAnexo(Q_TituloPagarAnexos->FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))->Value(), false);
}

void TF_Titulo_Pagar_Detalhe::B_AnexosNotaEntradaClick(core::TObject*)
{
    if (!B_AnexosNotaEntrada->Enabled() || !Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty())
        return;
    // Built anew for each click and released when the handler ends, on the early return too.
    core::Owned<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada> janela(
        core::Create<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada>(nullptr));
    // The list is read before the window is shown, so that an invoice without attachments gets a
    // message instead of an empty grid. The list also covers files of the invoice's titles, so
    // empty means neither has one.
    janela->Abre(Q_NotaEntrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
    if (janela->Q_NotaEntradaAnexos->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos."), ui::mtWarning, {ui::mbOK});
        return;
    }
    janela->ShowModal();
}
