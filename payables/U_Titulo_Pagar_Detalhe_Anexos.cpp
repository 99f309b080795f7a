/*
 * Opens stored attachments, lets the user choose the file of a title's attachment and lists those
 * of an invoice together with its titles. The editing window records only the chosen path in
 * arquivoAnexado and the bare file name in the row; the title form's save reads the bytes from
 * that path afterwards, so the path must stay valid until then. Opening goes the other way:
 * AbreAnexo reads name and bytes by key, writes them to a temporary folder and hands the path on.
 * In the invoice's list each row carries a type that says which table its key belongs to, and Abre
 * must run before there is anything to show.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "core/Exceptions.h"

// The title form reaches the window through this pointer, so it must be set before the handlers
// that add or change attachments run; GravaArquivoAnexo does accept null and then stores nothing.
TF_Titulo_Pagar_Detalhe_Anexos* F_Titulo_Pagar_Detalhe_Anexos = nullptr;

using namespace U_NORIX;

namespace {

// Types the desktop runs rather than shows.
bool Executavel(const QString& nome)
{
    // Entries are lower case and without the dot, because they are compared with the lower-cased
    // last suffix: "Lista.pdf.EXE" gives "exe" and matches, while "dados.tar.gz" gives "gz" and
    // does not. A new entry must follow the same form.
    static const QStringList tipos = {QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"),
                                      QStringLiteral("cmd"), QStringLiteral("msi"), QStringLiteral("scr"),
                                      QStringLiteral("pif"), QStringLiteral("lnk"), QStringLiteral("vbs"),
                                      QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"),
                                      QStringLiteral("wsf"), QStringLiteral("ps1"), QStringLiteral("hta"),
                                      QStringLiteral("jar"), QStringLiteral("sh"), QStringLiteral("desktop"),
                                      QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("reg")};
    return tipos.contains(QFileInfo(nome).suffix().toLower());
}

} // namespace

// Both queries return the same column names and take the same parameter, so everything after the
// choice of table is shared between invoice and title attachments.
void AbreAnexo(const QVariant& id, bool daNota)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Anexo"), daNota
        ? QStringLiteral("SELECT /*PRG #4044*/ NOME_ARQUIVO, ARQUIVO FROM NORIX_MAT.NOTA_ENTRADA_ANEXOS "
                         "WHERE ID_NOTA_ENTRADA_ANEXOS = :ID")
        : QStringLiteral("SELECT /*PRG #4044*/ NOME_ARQUIVO, ARQUIVO FROM NORIX_FIN.TITULO_PAGAR_ANEXOS "
                         "WHERE ID_TITULO_PAGAR_ANEXOS = :ID")));
    q->ParamByName(QStringLiteral("ID"))->SetValue(id);
    q->Open();
    // A key that no longer has a row, for instance deleted since the list was read, ends here
    // without a message.
    if (q->IsEmpty())
        return;
    // The stored name may carry the folders of the workstation it came from: only its last part,
    // made safe, names the file.
    QString nome = q->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString();
    // With "C:\Docs\nota.pdf" the last separator is at 7, so the text from 8 on, "nota.pdf",
    // remains. Without any separator both searches give -1 and the whole name is kept from 0. Both
    // slashes are looked for because the name may come from another system.
    nome = nome.mid(std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\'))) + 1);
    // Done before the test for programs, so that the test and the question concern the very name
    // the file will have on disk.
    nome = NomeArquivoSeguro(nome);
    // Any answer but yes leaves before a folder or file is created.
    if (Executavel(nome)
        && ui::MessageDlg(QStringLiteral("O arquivo \"") + nome
                              + QStringLiteral("\" é um programa e será executado ao ser aberto. Deseja abri-lo?"),
                          ui::mtConfirmation, ui::mbYesNo)
               != ui::mrYes)
        return;
    // A folder of its own for every opening, readable by the user alone: no other user of the
    // workstation finds or replaces the file under a name known in advance.
    QTemporaryDir pasta(QDir::temp().filePath(QStringLiteral("norix_anexo_XXXXXX")));
    if (!pasta.isValid())
        throw core::Exception(QStringLiteral("Não foi possível criar a pasta temporária do anexo."));
    pasta.setAutoRemove(false);   // the program that opens it reads it later
    const QString caminho = pasta.filePath(nome);
    QFile arquivo(caminho);
    // The flush belongs to the test because written data may still sit in the buffer, and a full
    // disk may only show up there. Empty content writes 0 bytes, which is not negative, and so
    // gives an empty file rather than an error.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || arquivo.write(q->FieldByName(QStringLiteral("ARQUIVO"))->Value().toByteArray()) < 0 || !arquivo.flush())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + caminho + QStringLiteral("."));
    // Closed before it is handed over, so that the other program finds the complete file and no
    // handle of this one on it.
    arquivo.close();
    // The owner may read and write; no execute permission is among those set.
    arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    AbreArquivo(caminho);
}

// The caller supplies the action because each grid reads the key from its own current row; this
// function knows just the column and its button.
void ColunaArquivo(ui::TcxGridDBTableView* view, const QString& nome, std::function<void()> abre)
{
    auto* coluna = CriaColunaVisao(view, nome, QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"), 300);
    coluna->Editing = false;
    ui::TcxButtonEditProperties* botoes = coluna->SetButtonEditProperties();
    botoes->Buttons = {ui::TcxEditButton{ui::bkText, QStringLiteral("Abrir"), 40}};
    // The action is moved into the handler and outlives this call, so whatever it captures, such
    // as a form's this, must live as long as the column.
    botoes->OnButtonClick = [abre = std::move(abre)](ui::TcxGridColumn*, int) { abre(); };
}

// ---- the attachment window ----------------------------------------------------------------------

TF_Titulo_Pagar_Detalhe_Anexos::TF_Titulo_Pagar_Detalhe_Anexos(core::TComponent* owner, TF_Titulo_Pagar_Detalhe* detalhe)
    : TF_DetailGrid5(owner)
{
    SetName(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"));
    SetCaption(QStringLiteral("Título Pagar Detalhe Anexos"));
    SetClientWidth(560);
    SetClientHeight(250);
    // Bound to the title form's own dataset, so the window edits the same current row the title's
    // grid shows. That dataset must already exist when the window is built.
    db::TDataSource* fonte = CriaFonte(this, QStringLiteral("DS_Anexos"), detalhe->Q_TituloPagarAnexos);
    auto* painel = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alClient);
    edtArquivo = CriaCampoRotulado<ui::TDBEdit>(this, painel, QStringLiteral("edtArquivo"), QStringLiteral("Arquivo"), fonte,
                                                QStringLiteral("NOME_ARQUIVO"), 8, 24, 500);
    // The name can't be typed: it comes from the file dialog, which keeps it in step with the path
    // that supplies the bytes.
    edtArquivo->SetReadOnly(true);
    edtArquivo->SetColor(ui::clMenu);
    B_Anexo = CriaBotaoPesquisa(this, painel, QStringLiteral("B_Anexo"), 509, 24);
    DBMemo1 = CriaCampoRotulado<ui::TDBMemo>(this, painel, QStringLiteral("DBMemo1"), QStringLiteral("Descrição"), fonte,
                                             QStringLiteral("DESCRICAO"), 8, 66, 530);
    DBMemo1->SetHeight(90);
    // Stops the description at 250 characters while it is typed, before the row is saved.
    DBMemo1->SetMaxLength(250);
    OpenDialog1 = new ui::TOpenDialog(this);
    OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
    OpenDialog1->Filter = QStringLiteral("*.*");
    B_Anexo->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Anexos::B_AnexoClick);
    edtArquivo->OnKeyDown = ui::ClickOnF3(B_Anexo);
}

void TF_Titulo_Pagar_Detalhe_Anexos::FormShow(core::TObject* Sender)
{
    // A path left from an earlier showing would make GravaArquivoAnexo write that old file into
    // the row now being edited, even if only its description changed.
    arquivoAnexado.clear();
    FirstTabField = edtArquivo;
    TF_DetailGrid5::FormShow(Sender);
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_AnexoClick(core::TObject*)
{
    // Cancelling the dialog leaves the row and any path chosen earlier as they were.
    if (!OpenDialog1->Execute() || OpenDialog1->FileName.isEmpty())
        return;
    // The full path stays in memory only; the row receives just the file name below.
    arquivoAnexado = OpenDialog1->FileName;
    if (DBMemo1->CanFocus())
        DBMemo1->SetFocus();
    // MainTable has to be assigned before this button is used; the title form does so itself where
    // it shows the window directly.
    db::TQuery* q = MainTable;
    // A field can be set only while its dataset is in edit or insert state, so a row that is
    // merely being viewed is put into edit first.
    if (q->State() != db::dsEdit && q->State() != db::dsInsert)
        q->Edit();
    q->FieldByName(QStringLiteral("NOME_ARQUIVO"))->SetAsString(QFileInfo(arquivoAnexado).fileName());
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_NovoClick(core::TObject* Sender)
{
    // Moves the focus out of the description before the base class starts the new record, so that
    // entry begins at the file.
    if (edtArquivo->CanFocus())
        edtArquivo->SetFocus();
    TF_DetailGrid5::B_NovoClick(Sender);
}

// ---- the invoice's attachments ------------------------------------------------------------------

TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(core::TComponent* owner)
    : TF_Single_Form(owner)
{
    SetName(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada"));
    SetCaption(QStringLiteral("Titulo Pagar Detalhe Anexos Nota Entrada"));
    SetClientWidth(760);
    SetClientHeight(360);
    // The invoice's own files, then those of its payable titles: the titles that carry the
    // invoice (when it has no due dates and the title no cattle settlement), those its due dates
    // name, and those that pay a cattle settlement of the invoice.
    Q_NotaEntradaAnexos = CriaQuery(this, QStringLiteral("Q_NotaEntradaAnexos"), QStringLiteral(R"(SELECT /*PRG #4044*/ 'N' TIPO, 'Nota Entrada' ORIGEM, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO, A.DESCRICAO, A.NOME_ARQUIVO
  FROM NORIX_MAT.NOTA_ENTRADA_ANEXOS A
 WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
UNION ALL
SELECT 'T', 'Título' || ' - ' || T.NUMERO_TITULO, A.ID_TITULO_PAGAR_ANEXOS, A.DESCRICAO, A.NOME_ARQUIVO
  FROM NORIX_FIN.TITULO_PAGAR_ANEXOS A
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR
 WHERE (T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
        AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
        AND NOT EXISTS (SELECT 1 FROM NORIX_PEC.ACERTO_FORMA_PAGAMENTO AF
                         WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))
    OR EXISTS (SELECT 1 FROM NORIX_MAT.VENCIMENTOS_NOTA V
                WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
                  AND V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
    OR EXISTS (SELECT 1 FROM NORIX_PEC.ACERTO_FORMA_PAGAMENTO AF
                 JOIN NORIX_PEC.ACERTO_NOTA_FISCAL ANF ON ANF.ID_ACERTO = AF.ID_ACERTO
                WHERE ANF.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
                  AND AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
 ORDER BY 1, 3)"));
    cxGridAnexos = CriaComponente<ui::TcxGrid>(this, this, QStringLiteral("cxGridAnexos"));
    cxGridAnexos->SetAlign(ui::alClient);
    cxGridAnexosDBTV = new ui::TcxGridDBTableView(this);
    cxGridAnexosDBTV->SetName(QStringLiteral("cxGridAnexosDBTV"));
    cxGridAnexos->AddLevel()->SetGridView(cxGridAnexosDBTV);
    // The grid takes its rows from the query through this source and stays empty until Abre opens
    // it.
    cxGridAnexosDBTV->DataController()->SetDataSource(CriaFonte(this, QStringLiteral("DS_NotaEntradaAnexos"), Q_NotaEntradaAnexos));
    // The rows are a union of two tables and serve for viewing only, so editing is off for the
    // view as well as for its columns.
    cxGridAnexosDBTV->SetEditing(false);
    CriaColunaVisao(cxGridAnexosDBTV, QStringLiteral("cxGridAnexosDBTVORIGEM"), QStringLiteral("ORIGEM"),
                    QStringLiteral("Origem"), 160)->Editing = false;
    CriaColunaVisao(cxGridAnexosDBTV, QStringLiteral("cxGridAnexosDBTVDESCRICAO"), QStringLiteral("DESCRICAO"),
                    QStringLiteral("Descrição"), 300)->Editing = false;
    ColunaArquivo(cxGridAnexosDBTV, QStringLiteral("cxGridAnexosDBTVNOME_ARQUIVO"),
                  [this] { cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(); });
}

void TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::Abre(const QVariant& sequencialNotaEntrada)
{
    // Closed first so that the new invoice's key takes effect with a fresh execution. The
    // parameter occurs several times in the SQL under one name, and this one assignment is meant
    // for all of them.
    Q_NotaEntradaAnexos->Close();
    Q_NotaEntradaAnexos->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(sequencialNotaEntrada);
    // Rows arrive sorted by type and then by key: 'N' sorts before 'T', so the invoice's own files
    // come ahead of those of its titles.
    Q_NotaEntradaAnexos->Open();
}

void TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick()
{
    if (!Q_NotaEntradaAnexos->Active() || Q_NotaEntradaAnexos->IsEmpty())
        return;
    // The key alone is not enough, since both tables number their rows separately: key 15 with
    // type 'N' is read from the invoice's attachments, and key 15 with 'T' from the title's.
    AbreAnexo(Q_NotaEntradaAnexos->FieldByName(QStringLiteral("ID_ANEXO"))->Value(),
              Q_NotaEntradaAnexos->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("N"));
}
