/*
 * Builds and runs a warning window that lists notes for which no NF-e file was made, with a hint
 * panel that can be folded out. The constructor creates the controls and connects the handlers;
 * preencher_grid then copies the caller's table into the grid, sizing the columns to their texts.
 * Each showing starts with the hint folded away, and the hint button switches the panel, its own
 * caption and the window height together. Filling the grid and showing the window are separate
 * steps, and FormShow leaves the grid's contents alone.
 */
#include "edoc/export/U_NFe_Msg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

namespace {
// Window heights with the hint hidden and shown. Their difference, 370 - 233 = 137, is also the
// height given to the hint panel, so unfolding it lengthens the window by what the panel takes and
// the grid keeps its room.
constexpr int alturaSemDica = 233;
constexpr int alturaComDica = 370;
}

TF_NFe_Msg::TF_NFe_Msg(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_NFe_Msg"));
    SetCaption(QStringLiteral("Atenção"));
    SetPosition(ui::poDesktopCenter);
    SetBorderIcons(ui::biSystemMenu);
    SetBorderStyle(ui::bsSingle);
    SetBounds(0, 0, 520, alturaSemDica);

    Panel1 = new ui::TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetAlign(ui::alTop);
    Panel1->SetHeight(44);
    Panel1->SetCaption(QString());

    Image1 = new ui::TImage(this);
    Image1->SetName(QStringLiteral("Image1"));
    Image1->SetParent(Panel1);
    Image1->SetBounds(8, 6, 32, 32);
    Image1->Picture()->SetPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    Label1 = new ui::TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(Panel1);
    Label1->SetBounds(48, 14, 440, 16);
    Label1->SetCaption(QStringLiteral("Não foi gerado arquivo NF-e para a(s) nota(s) abaixo:"));

    Panel_Botoes = new ui::TPanel(this);
    Panel_Botoes->SetName(QStringLiteral("Panel_Botoes"));
    Panel_Botoes->SetParent(this);
    Panel_Botoes->SetAlign(ui::alBottom);
    Panel_Botoes->SetHeight(40);
    Panel_Botoes->SetCaption(QString());

    BitBtn_Dica = new ui::TBitBtn(this);
    BitBtn_Dica->SetName(QStringLiteral("BitBtn_Dica"));
    BitBtn_Dica->SetParent(Panel_Botoes);
    BitBtn_Dica->SetBounds(8, 8, 90, 25);
    BitBtn_Dica->SetCaption(QStringLiteral("Dica >>"));
    BitBtn_Dica->OnClick = ui::Method(this, &TF_NFe_Msg::BitBtn_DicaClick);

    BitBtn_Ok = new ui::TBitBtn(this);
    BitBtn_Ok->SetName(QStringLiteral("BitBtn_Ok"));
    BitBtn_Ok->SetParent(Panel_Botoes);
    BitBtn_Ok->SetBounds(414, 8, 90, 25);
    BitBtn_Ok->SetCaption(QStringLiteral("OK"));
    BitBtn_Ok->OnClick = ui::Method(this, &TF_NFe_Msg::BitBtn_OkClick);
    BitBtn_Ok->SetCancel(true);   // the one button that closes the window takes Escape

    Panel_Dica = new ui::TPanel(this);
    Panel_Dica->SetName(QStringLiteral("Panel_Dica"));
    Panel_Dica->SetParent(this);
    Panel_Dica->SetAlign(ui::alBottom);
    Panel_Dica->SetHeight(alturaComDica - alturaSemDica);
    Panel_Dica->SetCaption(QString());

    GroupBox1 = new ui::TGroupBox(this);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetParent(Panel_Dica);
    GroupBox1->SetAlign(ui::alClient);
    GroupBox1->SetCaption(QStringLiteral("Dica"));

    Memo1 = new ui::TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetParent(GroupBox1);
    Memo1->SetAlign(ui::alClient);
    Memo1->SetReadOnly(true);
    Memo1->Lines()->Assign({
        QStringLiteral("Possivelmente as notas acima não foram geradas por ausência de dados obrigatórios para a Nota Fiscal "),
        QStringLiteral("Eletrônica, por favor, verifique as seguintes situações:"),
        QString(),
        QStringLiteral("- No cadastro de Empresa/Cliente/Fornecedor, verifique se o campo CEP está relacionado a um CEP "),
        QStringLiteral("cadastrado no sistema;"),
        QString(),
        QStringLiteral("- No cadastro de CEP verifique se o campo Cidade está preenchido;"),
    });

    // Takes the space left between the top panel and the bottom ones. With no fixed rows or
    // columns, grid row 0 already holds a note.
    StringGrid1 = new ui::TStringGrid(this);
    StringGrid1->SetName(QStringLiteral("StringGrid1"));
    StringGrid1->SetParent(this);
    StringGrid1->SetAlign(ui::alClient);
    StringGrid1->SetFixedRows(0);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetColCount(3);
    StringGrid1->SetDefaultRowHeight(18);
    StringGrid1->SetOptions(ui::goRowSelect);

    OnShow = ui::Method(this, &TF_NFe_Msg::FormShow);
}

// mtx_linha is the index of the last filled row, counted from 1; row 0 of the table is not read.
// The table must have at least that row 0, or the clamp below would get an upper bound under its
// lower one.
void TF_NFe_Msg::preencher_grid(const TMnota& mtx_nota, qint16 mtx_linha)
{
    // Keeps the loops inside the table: with 201 rows, a count of 250 becomes 200 and a negative
    // one becomes 0, which lists nothing.
    const int linhas = std::clamp<int>(mtx_linha, 0, int(mtx_nota.size()) - 1);
    StringGrid1->SetRowCount(linhas);
    // Starting widths are set again on every call, so columns widened by an earlier, longer list
    // shrink back before being measured.
    StringGrid1->SetColWidths(0, 100);
    StringGrid1->SetColWidths(1, 60);
    StringGrid1->SetColWidths(2, 326);
    // A refused note's reason gets its own column.
    bool motivos = false;
    // One filled reason, in field 5, is enough to show the fourth column for the whole list.
    for (int r = 1; r <= linhas; ++r)
        motivos = motivos || !mtx_nota[std::size_t(r)][5].isEmpty();
    const int colunas = motivos ? 4 : 3;
    StringGrid1->SetColCount(colunas);
    if (motivos)
        StringGrid1->SetColWidths(3, 330);
    // A column never cuts its texts: which note failed must read whole.
    const QFontMetrics fonte(StringGrid1->Widget()->font());
    for (int r = 1; r <= linhas; ++r) {
        for (int c = 0; c < colunas; ++c) {
            // Grid columns 0 to 3 show fields 2 to 5 of the table, and table row r lands in grid
            // row r - 1.
            const QString& texto = mtx_nota[std::size_t(r)][std::size_t(c + 2)];
            StringGrid1->SetCells(c, r - 1, texto);
            // Widths only grow here, with 8 pixels to spare: in column 0, a text 80 pixels wide
            // leaves the 100 as it is, while one of 120 raises it to 128.
            StringGrid1->SetColWidths(c, std::max(StringGrid1->ColWidths(c), fonte.horizontalAdvance(texto) + 8));
        }
    }
}

void TF_NFe_Msg::FormShow(core::TObject* Sender)
{
    BitBtn_Dica->SetFocus();
    Panel_Dica->SetVisible(false);
    SetHeight(alturaSemDica);
}

void TF_NFe_Msg::BitBtn_DicaClick(core::TObject* Sender)
{
    // Read before anything changes, so that panel, caption and height all follow the same new
    // state.
    const bool mostra = !Panel_Dica->Visible();
    Panel_Dica->SetVisible(mostra);
    BitBtn_Dica->SetCaption(mostra ? QStringLiteral("Dica <<") : QStringLiteral("Dica >>"));
    SetHeight(mostra ? alturaComDica : alturaSemDica);
}

void TF_NFe_Msg::BitBtn_OkClick(core::TObject* Sender)
{
    Close();
}
