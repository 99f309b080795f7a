/*
 * Extends the older report dialog with hidden export and e-mail buttons, translations, and the
 * routines that preview a report or write it to a file. The base constructor has already built the
 * bar and bound the handlers, so this one only adjusts and appends. Descendants call the export
 * methods with their own query or report; exportar_relatorio instead hands both to a dialog.
 */
#include "framework/C_Print_Form5.h"

#include <QFileInfo>

#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"
#include "globals/U_NORIX.h"
#include "platform/ui/db/GridExport.h"

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {
// The question appears only if the file exists; a new path passes at once. Closing the message or
// answering No both count as a refusal.
bool PodeSobrescrever(const QString& arquivo)
{
    return !QFileInfo::exists(arquivo)
           || ui::MessageDlg(QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"),
                             ui::mtWarning, ui::mbYesNo)
                  == ui::mrYes;
}
} // namespace

TF_Print_Form5::TF_Print_Form5(core::TComponent* owner) : TF_Print_Form(owner)
{
    SetName(QStringLiteral("F_Print_Form5"));
    SetCaption(QStringLiteral("Relatorio"));
    SetClientWidth(481);
    SetClientHeight(199);
    B_Visualiza->SetHint(QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime->SetHint(QStringLiteral("Imprimir o relatório"));
    B_Exportar = CriaBotao(this, ToolBar1, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                           QStringLiteral("Exportar"), 70, 26);
    // Hidden until a descendant shows it and binds a click. The guard set by
    // TF_Print_Form::FormCreate wraps just the preview and print buttons, so a handler bound here
    // runs directly.
    B_Exportar->SetVisible(false);
    B_Envia = CriaBotao(this, ToolBar1, QStringLiteral("B_Envia"), QStringLiteral("&Envia"),
                        QStringLiteral("Enviar E-mail"), 70, 26);
    B_Envia->SetVisible(false);
    ToolButton1 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    B_Sair->SetHint(QStringLiteral("Fechar a janela"));
    // Sair stays last on the bar.
    B_Sair->SetParent(nullptr);
    // The base constructor placed this button before the two added above; taking it off the bar
    // and putting it back appends it after them.
    B_Sair->SetParent(ToolBar1);
    siLang_F_Print_Form5 = new ui::TsiLang(this);
    siLang_F_Print_Form5->SetName(QStringLiteral("siLang_F_Print_Form5"));
    siLang_F_Print_Form5->AddTranslations(QStringLiteral(
        "[Spanish]\nSelf.Caption=Reporte\nB_Visualiza.Caption=&Ver\nB_Imprime.Caption=&Imprime\n"
        "[English]\nSelf.Caption=Report\nB_Visualiza.Caption=&View\nB_Imprime.Caption=&Print\n"));
}

void TF_Print_Form5::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    EnterAsTab(Key, true);
}

void TF_Print_Form5::Preview(core::TObject* Sender, rpt::TReport* Report)
{
    TF_Preview* preview = nullptr;
    ui::Application->CreateForm(preview);
    // Takes over the form as soon as it exists, so an exception from Execute still frees the
    // window. The report is only lent and stays with the caller.
    core::Owned<TF_Preview> libera(preview);
    preview->Execute(Report);
}

// A refused overwrite returns without a message and leaves the file as it was. The success message
// is reached only if PrintToPdf returns without raising.
void TF_Print_Form5::exportar_pdf(rpt::TReport* relatorio, const QString& arquivo)
{
    if (!PodeSobrescrever(arquivo))
        return;
    relatorio->PrintToPdf(arquivo);
    ui::MessageDlg(QStringLiteral("Relatório exportado com sucesso"), ui::mtInformation, {ui::mbOK});
}

// Unlike exportar_excel, this one does not ask before writing to an existing path, turns a failure
// into a message instead of letting it reach the caller, and offers to open the result.
void TF_Print_Form5::exportar_excel2(db::TQuery* Q_Registro, const QString& arquivo)
{
    try {
        ui::ExportDataSetToSpreadsheet(*Q_Registro, arquivo, QStringLiteral("Relatório"));
    } catch (const std::exception&) {
        ui::MessageDlg(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."),
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    if (ui::Application->MessageBox(QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                                    QStringLiteral(".:: Processo Concluído ::."), ui::MB_YESNO | ui::MB_ICONQUESTION)
        == ui::mrYes)
        AbrePlanilha(arquivo);
}

void TF_Print_Form5::exportar_excel(db::TQuery* Q_Registro, const QString& arquivo, int NumeroTotalColunas)
{
    if (!PodeSobrescrever(arquivo))
        return;
    {
        // The wait cursor lasts only for this block, so it is gone before the success message
        // appears, and also when the export raises.
        ui::TCursorGuard espera(ui::crSQLWait);
        ui::ExportDataSetToSpreadsheet(*Q_Registro, arquivo, QString(), NumeroTotalColunas);
    }
    ui::MessageDlg(QStringLiteral("Relatório exportado com sucesso"), ui::mtInformation, {ui::mbOK});
}

void TF_Print_Form5::exportar_relatorio(db::TQuery* Q_Registro, rpt::TReport* relatorio, int NumeroTotalColunas)
{
    TF_RelatorioExportar* dialogo = nullptr;
    ui::Application->CreateForm(dialogo);
    core::Owned<TF_RelatorioExportar> libera(dialogo);
    // The dialog's constructor has already run inside CreateForm, so its inputs are set here,
    // before ShowModal. The modal result is not passed on to the caller.
    dialogo->Q_Registro = Q_Registro;
    dialogo->ppRelatorio = relatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    dialogo->ShowModal();
}

void TF_Print_Form5::AbrePlanilha(const QString& arquivo)
{
    U_NORIX::AbreArquivo(arquivo, QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                                 "Verifique se algum destes softwares estão instalado!"));
}
