/*
 * Keeps the list of invoice layouts and lets the user edit each one's print template. The list
 * form owns the editor form and shares its MainTable with it; the editor saves the row, loads its
 * template into CurrentReport and opens the designer on it as a modal form. The designer works on
 * that same report either by drawing or as template text, and moves between the two through
 * SaveTemplate and LoadTemplate. On closing it compares the current text with the one it started
 * from and, if the user agrees, writes the LAYOUT column itself.
 */
#include "edoc/layouts/U_LayoutNotaFiscal.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

#include <cmath>

// ---- the list --------------------------------------------------------------------------------

TF_LayoutNotaFiscal::TF_LayoutNotaFiscal(core::TComponent* owner) : TF_EntryGrid5(owner)
{
    SetName(QStringLiteral("F_LayoutNotaFiscal"));
    SetCaption(QStringLiteral("Layout Nota Fiscal"));
    SetClientWidth(520);
    SetClientHeight(320);
    MainTable->SQL.SetText(QStringLiteral("SELECT /*PRG# 2101*/ l.*\n  FROM norix_fis.layout_nota_fiscal l\n"
                                          "/* Clausula WHERE */\n/* Clausula ORDER BY */\n ORDER BY l.id_layout_nota_fiscal"));
    // These statements carry only the code and the description. The LAYOUT column is written
    // separately by DesignerClose, so saving the row here does not touch the template.
    UPD_MainTable->ModifySQL.SetText(QStringLiteral(
        "UPDATE NORIX_FIS.LAYOUT_NOTA_FISCAL SET DESCRICAO = :DESCRICAO WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL"));
    UPD_MainTable->InsertSQL.SetText(QStringLiteral(
        "INSERT INTO NORIX_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO) VALUES (:ID_LAYOUT_NOTA_FISCAL, :DESCRICAO)"));
    UPD_MainTable->DeleteSQL.SetText(QStringLiteral(
        "DELETE FROM NORIX_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL"));
    // The key is filled as soon as the row is inserted, so it is already there when the editor
    // shows it and when the row is saved.
    MainTable->AfterInsert = [](db::TDataSet& ds) {
        ds.FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))
            ->SetValue(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIS.SQ_LAYOUT_NOTA_FISCAL")));
    };
    cxGrid1 = CriaComponente<ui::TcxGrid>(this, this, QStringLiteral("cxGrid1"));
    cxGrid1->SetAlign(ui::alClient);
    cxGrid1DBTableView1 = new ui::TcxGridDBTableView(this);
    cxGrid1DBTableView1->SetName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->AddLevel()->SetGridView(cxGrid1DBTableView1);
    cxGrid1DBTableView1->DataController()->SetDataSource(DS_MainTable);
    for (const auto& [campo, titulo, largura] : {std::tuple{"ID_LAYOUT_NOTA_FISCAL", "Código", 70},
                                                 std::tuple{"DESCRICAO", "Descrição", 300}}) {
        ui::TcxGridColumn* c = cxGrid1DBTableView1->CreateColumn();
        c->SetName(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(campo));
        c->DataBinding()->SetFieldName(QLatin1String(campo));
        c->SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
        // The grid only displays; changes go through the editor form.
        c->Editing = false;
    }
    // A double click takes the same path as the change button, and is marked as handled.
    cxGrid1DBTableView1->OnCellDblClick = [this](ui::TcxGridTableView*, bool& tratado) {
        B_AlteraClick(B_Altera);
        tratado = true;
    };
    cxGridTV = cxGrid1DBTableView1;
    // The editor's constructor binds to this list's DS_MainTable, and the button below uses the
    // editor, so it is created between the two.
    Detalhe = core::Create<TF_LayoutNotaFiscalDetalhe>(this, this);
    B_Novo->OnClick = [this](core::TObject*) { Detalhe->NovoRegistro(MainTable); };
}

// Reopening reads the table again each time the form is shown.
void TF_LayoutNotaFiscal::FormShow(core::TObject* Sender)
{
    TF_EntryGrid5::FormShow(Sender);
    MainTable->Close();
    MainTable->Open();
}

// On an empty list there is no row to change, so the editor stays closed.
void TF_LayoutNotaFiscal::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid5::B_AlteraClick(Sender);
    if (!MainTable->IsEmpty())
        Detalhe->AlteraRegistro(MainTable);
}

void TF_LayoutNotaFiscal::B_ExcluiClick(core::TObject* Sender)
{
    TF_EntryGrid5::B_ExcluiClick(Sender);
    Detalhe->ExcluiRegistro(MainTable, true, 0);
}

// Registers a paper size on the configured printer, or on the first one when none is configured,
// and makes it the current paper. Both sides are multiplied by ten, so 21 by 30 is registered as
// 210 by 300. Without printers nothing happens.
void TF_LayoutNotaFiscal::SetCustomForm(const QString& FormName, int ax, int ay)
{
    rpt::TPrintSpooler& spooler = rpt::Spooler();
    const QStringList impressoras = spooler.PrinterNames();
    if (impressoras.isEmpty())
        return;
    // Changes are made on a copy that is stored back only as the last step.
    rpt::TPrinterSettings settings = rpt::PrinterSettings();
    const QString impressora = settings.printerName.isEmpty() ? impressoras.first() : settings.printerName;
    const rpt::TPaperForm forma{FormName, QSizeF(ax * 10.0, ay * 10.0)};
    spooler.AddForm(impressora, forma);   // raises, leaving the settings as they were
    settings.printerName = impressora;
    settings.paper = forma;
    rpt::PrinterSettings() = settings;
}

// ---- the editor ------------------------------------------------------------------------------

TF_LayoutNotaFiscalDetalhe::TF_LayoutNotaFiscalDetalhe(core::TComponent* owner, TF_LayoutNotaFiscal* lista)
    : TF_DetailGrid5(owner), lista_(lista)
{
    SetName(QStringLiteral("F_LayoutNotaFiscalDetalhe"));
    SetCaption(QStringLiteral("Detalhes Layout Nota Fiscal"));
    SetClientWidth(420);
    SetClientHeight(190);
    CriaLabel(this, this, QStringLiteral("LabelCodigo"), QStringLiteral("Código"), 8, 48);
    // Read-only and not bound to the table: FormShow fills it by hand.
    EditCodigo = CriaComponente<ui::TEdit>(this, this, QStringLiteral("EditCodigo"));
    EditCodigo->SetBounds(8, 64, 80, 21);
    EditCodigo->SetReadOnly(true);
    EditCodigo->SetTabStop(false);
    CriaLabel(this, this, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"), 96, 48);
    DBEditDescricao = CriaDBEdit(this, this, QStringLiteral("DBEditDescricao"), lista->DS_MainTable,
                                 QStringLiteral("DESCRICAO"), 96, 64, 310);
    GroupBoxLayout = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("GroupBoxLayout"));
    GroupBoxLayout->SetCaption(QStringLiteral("Layout"));
    GroupBoxLayout->SetBounds(8, 96, 398, 60);
    B_AbrirArquivo = CriaComponente<ui::TButton>(this, GroupBoxLayout, QStringLiteral("B_AbrirArquivo"));
    B_AbrirArquivo->SetCaption(QStringLiteral("A&brir Arquivo"));
    B_AbrirArquivo->SetBounds(12, 22, 110, 25);
    B_AbrirArquivo->OnClick = ui::Method(this, &TF_LayoutNotaFiscalDetalhe::B_AbrirArquivoClick);
    FirstTabField = DBEditDescricao;

    // The local print's own queries: a template designed here finds the data it prints with.
    Q_NotaFiscal = CriaQuery(this, QStringLiteral("Q_NotaFiscal"), TF_eDoc::sqlNotaFiscalImpressao());
    Q_ItemNota = CriaQuery(this, QStringLiteral("Q_ItemNota"), TF_eDoc::sqlItemNotaImpressao());
    Q_Imprime_Comprovante_Retencao = CriaQuery(this, QStringLiteral("Q_Imprime_Comprovante_Retencao"), QStringLiteral(R"(/*PRG# 2101*/
SELECT C.*, TRIM(NORIX.EXTENSO(C.VALOR_TOTAL)) VALOR_EXTENSO
  FROM NORIX_FIS.COMPROVANTE_RETENCAO_IVA C
 WHERE C.ID_RELACIONAMENTO_RETENCAO_IVA = :ID_RELACIONAMENTO_RETENCAO_IVA)"));
    // Finds the layout by its description, so the row must have been saved under that name before
    // LoadReport runs. The designer later takes the row's key from this same query.
    ppQ_Reports = CriaQuery(this, QStringLiteral("ppQ_Reports"), QStringLiteral(
        "SELECT * FROM NORIX_FIS.LAYOUT_NOTA_FISCAL L\nWHERE L.DESCRICAO = :NOME"));
}

void TF_LayoutNotaFiscalDetalhe::FormShow(core::TObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    EditCodigo->SetText(lista_->MainTable->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->AsString());
}

// The names by which templates reach their data. The designer's constructor looks up
// "RBpp_NotaFiscal" to feed a new layout, so that name must stay the same in both places.
rpt::TPipelines TF_LayoutNotaFiscalDetalhe::pipelines() const
{
    return {{QStringLiteral("RBpp_NotaFiscal"), Q_NotaFiscal},
            {QStringLiteral("RBpp_ItemNota"), Q_ItemNota},
            {QStringLiteral("RBpp_Imprime_Comprovante_Retencao"), Q_Imprime_Comprovante_Retencao}};
}

void TF_LayoutNotaFiscalDetalhe::B_AbrirArquivoClick(core::TObject*)
{
    db::TQuery* lista = lista_->MainTable;
    // A layout without a name is never stored: the name is checked before the row is saved.
    if (lista->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!"), ui::mtError,
                       {ui::mbOK});
        return;
    }
    // A pending row is saved first, because LoadReport searches the database by description and
    // would not find a name that exists only on screen. The row then returns to edit state, so the
    // form can go on being edited.
    if (lista->State() == db::dsInsert || lista->State() == db::dsEdit) {
        Grava();
        lista->Edit();
    }
    DesignReport();
}

// Replaces the previous report. The old one is deleted, so nothing may still be using it; the
// designer that borrows it is gone by then, as it lives only while DesignReport runs.
void TF_LayoutNotaFiscalDetalhe::NewReport()
{
    delete CurrentReport;
    CurrentReport = new rpt::TReport(this);
    CurrentReport->SetName(QStringLiteral("CurrentReport"));
}

// Starts from a blank report in every case. A layout with no stored template leaves it without
// bands, and the designer's constructor then adds the first one.
void TF_LayoutNotaFiscalDetalhe::LoadReport()
{
    NewReport();
    ppQ_Reports->Close();
    ppQ_Reports->ParamByName(QStringLiteral("NOME"))->SetValue(lista_->MainTable->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
    ppQ_Reports->Open();
    CurrentReport->Title = lista_->MainTable->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    if (!ppQ_Reports->IsEmpty() && !ppQ_Reports->FieldByName(QStringLiteral("LAYOUT"))->IsNull())
        rpt::LoadTemplate(*CurrentReport, ppQ_Reports->FieldByName(QStringLiteral("LAYOUT"))->AsString(), pipelines());
}

// The designer borrows CurrentReport and ppQ_Reports, both of which outlive it, as it is destroyed
// when this method returns. Edits the user chose not to save stay in CurrentReport until the next
// opening loads the stored template again.
void TF_LayoutNotaFiscalDetalhe::DesignReport()
{
    LoadReport();
    core::Owned<TF_GeradorRelatorios> designer(core::Create<TF_GeradorRelatorios>(this, CurrentReport, pipelines(), ppQ_Reports));
    designer->ShowModal();
}

// ---- the designer ----------------------------------------------------------------------------

namespace {

// Converts design units, 96 to the inch, into millimetres with one decimal and a comma, dropping a
// zero decimal: 96 units give "25,4" and 189 units, 50.006 mm, give "50".
QString emMm(double unidades)
{
    QString t = QString::number(unidades * 25.4 / 96.0, 'f', 1);
    if (t.endsWith(QLatin1String(".0")))
        t.chop(2);
    return t.replace(u'.', u',');
}

} // namespace

// The order matters here: the controls exist before the report is shown, the starting text is
// taken before any edit, and the events are connected before the first mostraSelecao. The form
// keeps pointers to the report and the layout query without owning them.
TF_GeradorRelatorios::TF_GeradorRelatorios(core::TComponent* owner, rpt::TReport* report,
                                           const rpt::TPipelines& pipelines, db::TQuery* layout)
    : ui::TForm(owner), report_(report), pipelines_(pipelines), layout_(layout)
{
    SetName(QStringLiteral("F_GeradorRelatorios"));
    SetCaption(QStringLiteral("Gerador de Relatórios"));
    SetPosition(ui::poScreenCenter);
    SetClientWidth(1000);
    SetClientHeight(680);
    ui::TPanel* barra = CriaPainel(this, this, QStringLiteral("PanelBotoes"), ui::alBottom, 40);
    B_Visualizar = CriaComponente<ui::TButton>(this, barra, QStringLiteral("B_Visualizar"));
    B_Visualizar->SetCaption(QStringLiteral("Visualizar"));
    B_Visualizar->SetBounds(8, 8, 90, 25);
    B_Fechar = CriaComponente<ui::TButton>(this, barra, QStringLiteral("B_Fechar"));
    B_Fechar->SetCaption(QStringLiteral("Fechar"));
    B_Fechar->SetBounds(104, 8, 90, 25);
    LblPaginas = CriaLabel(this, barra, QStringLiteral("LblPaginas"), QString(), 210, 12);

    Paginas = CriaPaginas(this, this, QStringLiteral("Paginas"));
    AbaDesenho = CriaAba(this, Paginas, QStringLiteral("AbaDesenho"), QStringLiteral("Desenho"));
    AbaTexto = CriaAba(this, Paginas, QStringLiteral("AbaTexto"), QStringLiteral("Texto"));

    ui::TPanel* ferramentas = CriaPainel(this, AbaDesenho, QStringLiteral("PanelFerramentas"), ui::alTop, 34);
    int x = 6;
    // Places the buttons from left to right, 4 pixels apart: the first at 6 with width 70 puts the
    // second at 80 and the third at 144.
    auto botao = [&](const QString& nome, const QString& titulo, int largura) {
        auto* b = CriaComponente<ui::TButton>(this, ferramentas, nome);
        b->SetCaption(titulo);
        b->SetBounds(x, 5, largura, 24);
        x += largura + 4;
        return b;
    };
    B_Selecao = botao(QStringLiteral("B_Selecao"), QStringLiteral("Seleção"), 70);
    B_Texto = botao(QStringLiteral("B_Texto"), QStringLiteral("Texto"), 60);
    B_Campo = botao(QStringLiteral("B_Campo"), QStringLiteral("Campo"), 60);
    B_Linha = botao(QStringLiteral("B_Linha"), QStringLiteral("Linha"), 60);
    B_Imagem = botao(QStringLiteral("B_Imagem"), QStringLiteral("Imagem"), 70);
    B_Barras = botao(QStringLiteral("B_Barras"), QStringLiteral("Código de Barras"), 120);
    x += 12;
    B_Excluir = botao(QStringLiteral("B_Excluir"), QStringLiteral("Excluir"), 70);

    ui::TPanel* propriedades = CriaPainel(this, AbaDesenho, QStringLiteral("PanelPropriedades"), ui::alRight, 200);
    LblObjeto = CriaLabel(this, propriedades, QStringLiteral("LblObjeto"), QString(), 8, 8);
    LblTexto = CriaLabel(this, propriedades, QStringLiteral("LblTexto"), QStringLiteral("Texto"), 8, 32);
    EditTexto = CriaComponente<ui::TEdit>(this, propriedades, QStringLiteral("EditTexto"));
    EditTexto->SetBounds(8, 48, 168, 21);
    int y = 78;
    // Adds a labelled field and moves 26 pixels down, from 78 to 104 and so on. The label's name
    // is the field's name with "Edit" replaced by "Lbl", so the names passed in must begin with
    // those four letters.
    auto medida = [&](const QString& nome, const QString& titulo) {
        CriaLabel(this, propriedades, QStringLiteral("Lbl") + nome.mid(4), titulo, 8, y + 3);
        auto* e = CriaComponente<ui::TEdit>(this, propriedades, nome);
        e->SetBounds(104, y, 72, 21);
        y += 26;
        return e;
    };
    EditEsquerda = medida(QStringLiteral("EditEsquerda"), QStringLiteral("Esquerda (mm)"));
    EditTopo = medida(QStringLiteral("EditTopo"), QStringLiteral("Topo (mm)"));
    EditLargura = medida(QStringLiteral("EditLargura"), QStringLiteral("Largura (mm)"));
    EditAltura = medida(QStringLiteral("EditAltura"), QStringLiteral("Altura (mm)"));
    B_CarregarImagem = CriaComponente<ui::TButton>(this, propriedades, QStringLiteral("B_CarregarImagem"));
    B_CarregarImagem->SetCaption(QStringLiteral("Carregar Imagem..."));
    B_CarregarImagem->SetBounds(8, y + 4, 168, 25);
    ComboTipoBarras = CriaComponente<ui::TComboBox>(this, propriedades, QStringLiteral("ComboTipoBarras"));
    ComboTipoBarras->SetStyle(ui::csDropDownList);
    // The position in this list is the meaning: 0 is interleaved 2 of 5 and 1 is Code 128. The
    // OnChange handler and mostraSelecao both depend on this order.
    ComboTipoBarras->Items()->Add(QStringLiteral("Intercalado 2 de 5"));
    ComboTipoBarras->Items()->Add(QStringLiteral("Code 128"));
    ComboTipoBarras->SetBounds(8, y + 36, 168, 21);

    Designer = new rpt::TReportDesigner(this);
    Designer->SetName(QStringLiteral("Designer"));
    Designer->SetParent(AbaDesenho);
    Designer->SetAlign(ui::alClient);

    MemoModelo = CriaComponente<ui::TMemo>(this, AbaTexto, QStringLiteral("MemoModelo"));
    MemoModelo->SetAlign(ui::alClient);
    MemoModelo->SetScrollBars(ui::ssBoth);
    MemoModelo->SetWordWrap(false);
    MemoModelo->SetWantTabs(true);
    MemoModelo->Font()->SetName(QStringLiteral("Courier New"));

    // A new layout starts from an empty form named after it.
    if (report_->Bands().empty()) {
        new rpt::TBand(report_, rpt::rbDetail);
        report_->SetDataSet(pipelines_.value(QStringLiteral("RBpp_NotaFiscal")));
    }
    // Taken after the first band was added, so a new layout that is opened and closed untouched
    // asks nothing. It is the text the engine writes, not the stored one, so mere differences of
    // formatting do not count as edits.
    original_ = rpt::SaveTemplate(*report_, pipelines_);
    Designer->SetReport(report_);
    Paginas->SetActivePage(AbaDesenho);

    auto ferramenta = [this](rpt::TDesignTool t) { return [this, t](core::TObject*) { Designer->Tool = t; }; };
    B_Selecao->OnClick = ferramenta(rpt::dtSelect);
    B_Texto->OnClick = ferramenta(rpt::dtLabel);
    B_Campo->OnClick = ferramenta(rpt::dtDBText);
    B_Linha->OnClick = ferramenta(rpt::dtShape);
    B_Imagem->OnClick = ferramenta(rpt::dtImage);
    B_Barras->OnClick = ferramenta(rpt::dtBarCode);
    B_Excluir->OnClick = [this](core::TObject*) { Designer->DeleteSelected(); };
    B_CarregarImagem->OnClick = [this](core::TObject*) { carregaImagem(); };
    ComboTipoBarras->OnChange = [this](core::TObject*) {
        // The cast gives null when nothing or another kind of object is selected, and then the
        // choice is ignored.
        if (auto* barras = dynamic_cast<rpt::TDBBarCode*>(Designer->Selected())) {
            barras->BarCodeType = ComboTipoBarras->ItemIndex() == 1 ? rpt::bcCode128 : rpt::bcInt2of5;
            Designer->Changed();
        }
    };
    // Both events refill the property panel from the selected object.
    Designer->OnSelectionChange = [this](core::TObject*) { mostraSelecao(); };
    Designer->OnChange = [this](core::TObject*) { mostraSelecao(); };
    // Typed values take effect when the field loses the focus, not at each key.
    for (ui::TEdit* e : {EditTexto, EditEsquerda, EditTopo, EditLargura, EditAltura})
        e->OnExit = [this](core::TObject*) { aplicaPropriedades(); };
    // With nothing selected yet, this first call blanks and disables the property fields.
    mostraSelecao();

    // ActivePage is still the page being left. Leaving the text page reads the text into the
    // report, and a text that is refused keeps the user there. Leaving the drawing page writes the
    // report out as text for the memo.
    Paginas->OnChanging = [this](core::TObject*, bool& permite) {
        if (Paginas->ActivePage() == AbaTexto) {
            permite = leTexto();
            // The template was loaded again, so the designer is handed the report anew and does
            // not go on with the objects it showed before.
            if (permite)
                Designer->SetReport(report_);
        } else {
            memoModelo_ = rpt::SaveTemplate(*report_, pipelines_);
            MemoModelo->SetText(memoModelo_);
            memoBase_ = MemoModelo->GetText();   // as the memo holds it, its last line break included or not
        }
    };
    // Prepares the report and shows its number of pages. On the text page the typed template is
    // read first, so the count reflects what is on screen.
    B_Visualizar->OnClick = [this](core::TObject*) {
        if (Paginas->ActivePage() == AbaTexto && !leTexto())
            return;
        LblPaginas->SetCaption(QStringLiteral("%1 página(s)").arg(report_->Prepare().size()));
    };
    // The form closes only when DesignerClose agrees; a cancelled question or a refused text keeps
    // it open.
    B_Fechar->OnClick = [this](core::TObject*) {
        if (DesignerClose())
            SetModalResult(ui::mrOk);
    };
}

bool TF_GeradorRelatorios::leTexto()
{
    // Read into a report of its own first: one the engine refuses leaves the layout as it was.
    rpt::TReport prova(nullptr);
    try {
        rpt::LoadTemplate(prova, MemoModelo->GetText(), pipelines_);
    } catch (const rpt::ETemplateError& e) {
        ui::MessageDlg(e.message(), ui::mtError, {ui::mbOK});
        return false;
    }
    // The same text has just loaded into the trial report, so the real one is replaced only after
    // that succeeded.
    rpt::LoadTemplate(*report_, MemoModelo->GetText(), pipelines_);
    return true;
}

// Gives the layout as text from whichever page is in use. While the memo still equals what it held
// when it was filled, the saved text is returned instead, since the memo may keep the last line
// break differently and that would look like an edit.
QString TF_GeradorRelatorios::textoAtual() const
{
    if (Paginas->ActivePage() == AbaTexto)
        return MemoModelo->GetText() == memoBase_ ? memoModelo_ : MemoModelo->GetText();
    return rpt::SaveTemplate(*report_, pipelines_);
}

bool TF_GeradorRelatorios::modificado() const
{
    return textoAtual() != original_;
}

// Fills the property panel from the selection and enables only what applies to that kind of
// object. With no selection the casts give null, so the fields are blanked and disabled.
void TF_GeradorRelatorios::mostraSelecao()
{
    rpt::TPrintable* p = Designer->Selected();
    auto* campo = dynamic_cast<rpt::TDBText*>(p);
    auto* rotulo = dynamic_cast<rpt::TLabel*>(p);
    LblObjeto->SetCaption(p ? QStringLiteral("%1 (%2)").arg(p->Name(), QString(p->ClassName())) : QString());
    LblTexto->SetCaption(campo ? QStringLiteral("Campo") : QStringLiteral("Texto"));
    // A data field shows its field name and a label its caption; other objects leave the box empty
    // and, by the next line, disabled.
    EditTexto->SetText(campo ? campo->DataField : rotulo ? rotulo->Caption : QString());
    EditTexto->SetEnabled(campo || rotulo);
    const std::pair<ui::TEdit*, double> medidas[] = {{EditEsquerda, p ? p->Left : 0},
                                                     {EditTopo, p ? p->Top : 0},
                                                     {EditLargura, p ? p->Width : 0},
                                                     {EditAltura, p ? p->Height : 0}};
    for (const auto& [e, v] : medidas) {
        e->SetText(p ? emMm(v) : QString());
        e->SetEnabled(p != nullptr);
    }
    B_Excluir->SetEnabled(p != nullptr);
    B_CarregarImagem->SetEnabled(dynamic_cast<rpt::TImage*>(p) != nullptr);
    auto* barras = dynamic_cast<rpt::TDBBarCode*>(p);
    // Index -1 leaves the list without a choice when the selection is not a bar code.
    ComboTipoBarras->SetItemIndex(barras ? (barras->BarCodeType == rpt::bcCode128 ? 1 : 0) : -1);
    ComboTipoBarras->SetEnabled(barras != nullptr);
}

// Copies the panel into the selected object and reports a change only if something really changed.
// All the fields are applied together, whichever one was left.
void TF_GeradorRelatorios::aplicaPropriedades()
{
    rpt::TPrintable* p = Designer->Selected();
    if (!p)
        return;
    bool mudou = false;
    if (auto* campo = dynamic_cast<rpt::TDBText*>(p); campo && campo->DataField != EditTexto->GetText().trimmed()) {
        // Field names are stored in upper case, so "descricao" becomes "DESCRICAO".
        campo->DataField = EditTexto->GetText().trimmed().toUpper();
        mudou = true;
    } else if (auto* rotulo = dynamic_cast<rpt::TLabel*>(p); rotulo && rotulo->Caption != EditTexto->GetText()) {
        rotulo->Caption = EditTexto->GetText();
        // With automatic sizing off, the label keeps the width and height given in the panel
        // instead of following its text.
        rotulo->AutoSize = false;
        mudou = true;
    }
    const std::pair<ui::TEdit*, double*> medidas[] = {
        {EditEsquerda, &p->Left}, {EditTopo, &p->Top}, {EditLargura, &p->Width}, {EditAltura, &p->Height}};
    for (const auto& [e, destino] : medidas) {
        bool ok = false;
        // Accepts a comma or a point as decimal mark, so "12,5" is read as 12.5. An empty box does
        // not convert and is skipped.
        const double v = QString(e->GetText()).replace(u',', u'.').toDouble(&ok);
        // Anything but a length on the page is put back as it was.
        if (!ok || !std::isfinite(v) || v < 0 || v > 2000)
            continue;
        // The millimetres become design units and are snapped to the designer's grid. A difference
        // of up to 0.01 unit from the present value counts as no change.
        const double unidades = rpt::TReportDesigner::Snap(rpt::mm(v));
        if (std::abs(unidades - *destino) > 0.01) {
            *destino = unidades;
            mudou = true;
        }
    }
    // When nothing changed, the panel is refilled, which replaces a refused entry such as "abc" or
    // "-5" with the object's own value.
    if (mudou)
        Designer->Changed();
    else
        mostraSelecao();
}

// Replaces the picture of the selected image object; with another kind of object selected, or a
// cancelled dialog, nothing happens.
void TF_GeradorRelatorios::carregaImagem()
{
    auto* imagem = dynamic_cast<rpt::TImage*>(Designer->Selected());
    if (!imagem)
        return;
    core::Owned<ui::TOpenDialog> dialogo(new ui::TOpenDialog(nullptr));
    dialogo->Filter = QStringLiteral("Imagens PNG (*.png)|*.png");
    dialogo->DefaultExt = QStringLiteral("png");
    if (!dialogo->Execute())
        return;
    // The format is given, so the file is decoded as PNG whatever its extension. An image over
    // 4000 pixels on a side is turned down with the same message as an unreadable one.
    QImage lida(dialogo->FileName, "PNG");
    if (lida.isNull() || lida.width() > 4000 || lida.height() > 4000) {
        ui::MessageDlg(QStringLiteral("Não foi possível ler a imagem ") + dialogo->FileName, ui::mtError, {ui::mbOK});
        return;
    }
    // Stored with four bytes a pixel, at most 4000 x 4000 x 4, or 64 million bytes.
    imagem->Picture = lida.convertToFormat(QImage::Format_ARGB32);
    Designer->Changed();
}

// Answers whether the form may close. Without changes it may at once; No closes and drops the
// edits, Cancel keeps the form open, and Yes closes it after the template is written.
bool TF_GeradorRelatorios::DesignerClose()
{
    if (!modificado())
        return true;
    const int resposta = ui::MessageDlg(QStringLiteral("Deseja salvar as alterações?"), ui::mtConfirmation,
                                        {ui::mbYes, ui::mbNo, ui::mbCancel});
    if (resposta == ui::mrCancel)
        return false;
    if (resposta != ui::mrYes)
        return true;
    // The typed text must load before it is saved; if it is refused, the form stays open with the
    // text intact.
    if (Paginas->ActivePage() == AbaTexto && !leTexto())
        return false;
    // What is stored is the report written out again by the engine, not the text as it was typed.
    const QString texto = rpt::SaveTemplate(*report_, pipelines_);
    core::Owned<db::TQuery> grava(CriaQuery(nullptr, QStringLiteral("ppUpd_Reports"), QStringLiteral(
        "update NORIX_FIS.LAYOUT_NOTA_FISCAL\nset\n  LAYOUT = :LAYOUT\nwhere\n  ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL")));
    grava->ParamByName(QStringLiteral("LAYOUT"))->SetValue(texto);
    grava->ParamByName(QStringLiteral("OLD_ID_LAYOUT_NOTA_FISCAL"))
        ->SetValue(layout_->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->Value());
    grava->Database()->RunInTransaction([&] { grava->ExecSQL(); });
    // Reached only when the update did not raise; after a failure the old text stays and the
    // layout still counts as modified.
    original_ = texto;
    // The memo keeps the user's own typing, so it is paired with the text just saved. Then
    // textoAtual returns that text and the layout no longer counts as modified.
    if (Paginas->ActivePage() == AbaTexto) {
        memoModelo_ = texto;
        memoBase_ = MemoModelo->GetText();
    }
    return true;
}
