/*
 * Asks for a path and a format and hands the export to F_Print_Form5, which this form creates in
 * FormCreate and frees in FormDestroy. The spreadsheet is made from Q_Registro and the PDF from
 * ppRelatorio. Both pointers start null and are not set here, so whoever uses the dialog has to
 * supply them before the user saves.
 */
#include "framework/U_RelatorioExportar.h"

#include <QFileInfo>

#include "framework/C_Print_Form5.h"
#include "framework/Componentes.h"

TF_RelatorioExportar::TF_RelatorioExportar(core::TComponent* owner) : TF_Consult_Form5(owner)
{
    SetName(QStringLiteral("F_RelatorioExportar"));
    SetCaption(QStringLiteral("Exportar"));
    // The newer shell writes white on its toolbar strip; the window's own fields write dark.
    Font()->SetColor(ui::clWindowText);
    SetClientWidth(489);
    SetClientHeight(168);
    // The inherited search button serves as the save button, which is why the saving is done in
    // B_LocalizaClick. The inherited detail and print buttons are hidden.
    B_Localiza->SetCaption(QStringLiteral("&Salvar"));
    B_Localiza->SetHint(QStringLiteral("Salvar"));
    b_detalhe->SetVisible(false);
    b_imprime->SetVisible(false);
    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Caminho"), 16, 56);
    caminho = CriaComponente<ui::TEdit>(this, this, QStringLiteral("caminho"));
    caminho->SetBounds(16, 72, 420, 21);
    caminho->SetTabStop(true);
    b_arquivo = CriaBotaoPesquisa(this, this, QStringLiteral("b_arquivo"), 440, 72);
    b_arquivo->OnClick = ui::Method(this, &TF_RelatorioExportar::b_arquivoClick);
    Label2 = CriaLabel(this, this, QStringLiteral("Label2"), QStringLiteral("Formato"), 16, 104);
    cxComboFormaExportar = CriaComponente<ui::TComboBox>(this, this, QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->SetBounds(16, 120, 150, 21);
    cxComboFormaExportar->SetStyle(ui::csDropDownList);
    // B_LocalizaClick compares the chosen text with "PDF", so renaming that item means changing
    // the comparison too; any other item leads to the spreadsheet.
    cxComboFormaExportar->Items()->Assign({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->SetTabStop(true);
    SaveDialog1 = new ui::TSaveDialog(this);
    SaveDialog1->SetName(QStringLiteral("SaveDialog1"));
    SaveDialog1->DefaultExt = QStringLiteral("xlsx");
}

void TF_RelatorioExportar::FormCreate(core::TObject* Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
    // The exports live in this other form, so it must exist before the first save.
    ui::Application->CreateForm(F_Print_Form5);
}

void TF_RelatorioExportar::FormDestroy(core::TObject* Sender)
{
    TF_Consult_Form5::FormDestroy(Sender);
    core::FreeAndNil(F_Print_Form5);
}

void TF_RelatorioExportar::FormShow(core::TObject* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    // Each showing starts again at the first item, Excel.
    cxComboFormaExportar->SetItemIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick(core::TObject* Sender)
{
    if (SaveDialog1->Execute())
        caminho->SetText(SaveDialog1->FileName);
}

void TF_RelatorioExportar::B_LocalizaClick(core::TObject* Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    const QString arquivo = caminho->Text();
    if (arquivo.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
                       ui::mtInformation, {ui::mbOK});
        caminho->SetFocus();
        return;
    }
    // The test ignores case: "lista" becomes "lista.pdf", while "lista.PDF" is kept as typed.
    if (cxComboFormaExportar->Text() == QLatin1String("PDF")) {
        // The extension is added only when the path has none of its own.
        const QString pdf = arquivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? arquivo
                                                                                        : arquivo + QStringLiteral(".pdf");
        F_Print_Form5->exportar_pdf(ppRelatorio, pdf);
    } else {
        // The question appears only when the file is there, and any answer but Yes leaves it
        // untouched.
        if (QFileInfo::exists(arquivo)
            && ui::MessageDlg(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), ui::mtConfirmation, ui::mbYesNo)
                   != ui::mrYes)
            return;
        F_Print_Form5->exportar_excel2(Q_Registro, arquivo);
    }
}
