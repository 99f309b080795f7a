// What the receivable titles list gives out: the listed titles as a comma-separated file, the
// listing "Listagem de Títulos a Receber", and the one-title report "Título a Receber Manual",
// previewed or stored as a PDF with the title for its approval.
#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/TDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace U_NORIX;

namespace {

// A null date becomes an empty string, so the row still has its cell. The time of day is cut off
// by date(): 5 March 2024 14:30 gives "05/03/2024".
QString Data(const db::TField* f)
{
    if (f->IsNull())
        return {};
    return f->AsDateTime().toQDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// QString::number ignores the locale, so the decimal mark is a point and no thousands mark is
// added: 1234.5 gives "1234.50". That matters because the cells are joined with commas and this
// one is not quoted. Null gives an empty cell, which stays distinct from "0.00".
QString Numero(const db::TField* f)
{
    return f->IsNull() ? QString() : QString::number(f->AsFloat(), 'f', 2);
}

// For codes and keys that the dataset holds as floating point: 12.0 becomes "12". The cast drops a
// fraction instead of rounding it, and null gives an empty cell, not "0".
QString Inteiro(const db::TField* f)
{
    return f->IsNull() ? QString() : QString::number(qlonglong(f->AsFloat()));
}

// A text cell as a spreadsheet reads it safely: a leading "=", "+", "-" or "@" would start a
// formula, so it gets an apostrophe; a comma, quote or line break puts the cell in quotes.
QString Texto(const QString& valor)
{
    // The steps run in a fixed order, apostrophe, doubled quotes, outer quotes, so that the
    // apostrophe ends up inside the quotes. The text =A,"B" becomes '=A,"B" first, then '=A,""B""
    // and at last "'=A,""B""".
    QString t = valor;
    // The test for empty comes first because front() must not be called on an empty string.
    if (!t.isEmpty() && QStringLiteral("=+-@").contains(t.front()))
        t.prepend(QLatin1Char('\''));
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))
        || t.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added; the other way round, the outer
        // pair would be doubled too.
        t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

// The font first: the label takes the width of its caption in it.
rpt::TLabel* Rotulo(core::TComponent* dono, rpt::TBand* banda, const QString& texto, double left, double top,
                    bool negrito = false, int tamanho = 8)
{
    // dono becomes the owner and banda the band the label is printed on. The label is returned so
    // that a caller can still change it, as the totals of the listing do with width and alignment.
    auto* l = new rpt::TLabel(dono);
    l->SetParent(banda);
    l->Font.setPointSize(tamanho);
    l->Font.setBold(negrito);
    l->SetCaption(texto);
    l->Left = left;
    l->Top = top;
    return l;
}

// Binds a text to a dataset column by name, so campo must be spelled as the column or alias in the
// query. The component is named after it, VALOR giving dbVALOR; each report here uses a column in
// only one such text, so the names don't repeat.
rpt::TDBText* Campo(core::TComponent* dono, rpt::TBand* banda, const char* campo, double left, double top, double width,
                    rpt::TAlignment alinhamento = rpt::taLeftJustify)
{
    auto* t = new rpt::TDBText(dono);
    t->SetParent(banda);
    t->DataField = QLatin1String(campo);
    t->SetName(QStringLiteral("db") + QLatin1String(campo));
    t->Left = left;
    t->Top = top;
    t->Width = width;
    t->Alignment = alinhamento;
    t->Font.setPointSize(8);
    return t;
}

} // namespace

// Asks for the file first and looks at the data afterwards. Cancelling the dialog ends it without
// a message, while a blank name or a list without rows is answered with one.
void TF_Titulo_Receber_Novo::b_exportarClick(core::TObject* Sender)
{
    ui::TSaveDialog dialogo(nullptr);
    dialogo.Title = QStringLiteral("Exportar");
    dialogo.Filter = QStringLiteral("Arquivos CSV (*.csv)|*.csv|Todos os arquivos (*.*)|*.*");
    if (!dialogo.Execute())
        return;
    if (dialogo.FileName.trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: Escolha um arquivo de saída válido !"), ui::mtError, {ui::mbOK});
        return;
    }
    // This has to come before ExportaCsv, which truncates the target as it opens it: with nothing
    // listed, an existing file of that name keeps its content.
    if (!Q_Titulo_Receber->Active() || Q_Titulo_Receber->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não há dados para serem gerados !"), ui::mtInformation, {ui::mbOK});
        return;
    }
    // A failure inside is thrown as an exception, so the message below is skipped then.
    ExportaCsv(dialogo.FileName);
    ui::MessageDlg(QStringLiteral("Arquivo gerado !"), ui::mtInformation, {ui::mbOK});
}

// Writes the rows of Q_Titulo_Receber in the dataset's current order and returns the name really
// used. "titulos" becomes "titulos.csv", while "Titulos.CSV" stays as it is because the ending is
// compared without regard to case.
QString TF_Titulo_Receber_Novo::ExportaCsv(const QString& arquivo)
{
    QString nome = arquivo;
    if (!nome.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        nome += QStringLiteral(".csv");
    QFile saida(nome);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(nome, saida.errorString()));
    // The workstation's code page, as spreadsheets of the office read it; CRLF line ends.
    QStringEncoder ansi(QStringConverter::Latin1);
    // Joins the cells as they come and does no quoting, so free text must have gone through Texto
    // before. A write that takes fewer bytes than the encoded line, as on a full disk, is turned
    // into an exception.
    const auto linha = [&](const QStringList& campos) {
        const QByteArray bytes = ansi.encode(campos.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
        if (saida.write(bytes) != bytes.size())
            throw core::Exception(QStringLiteral("Erro de gravação em %1: %2").arg(nome, saida.errorString()));
    };
    // These 15 captions and the 15 values of each row below are matched by position only; a column
    // added or moved in one list must be added or moved in the other.
    linha({QStringLiteral("Empresa "), QStringLiteral("Chave "), QStringLiteral("Espécie "), QStringLiteral("Titulo "),
           QStringLiteral("Descrição "), QStringLiteral("Cliente "), QStringLiteral("Empenho "), QStringLiteral("Emissão "),
           QStringLiteral("Vencimento "), QStringLiteral("Vencimento Original "), QStringLiteral("Valor "),
           QStringLiteral("Data Baixa "), QStringLiteral("Valor Baixa "), QStringLiteral("Tipo Baixa"),
           QStringLiteral(" Espécie Cobrança ")});
    db::TQuery& q = *Q_Titulo_Receber;
    // The export walks the same dataset that the screen uses. The bookmark brings the user back to
    // the row they were on, and the controls are switched off so that they don't follow each step.
    const db::TBookmark marca = q.GetBookmark();
    q.DisableControls();
    try {
        const auto f = [&](const char* c) { return q.FieldByName(QLatin1String(c)); };
        for (q.First(); !q.Eof(); q.Next())
            linha({Inteiro(f("CODIGO_EMPRESA")), Inteiro(f("CHAVE")), Texto(f("CODIGO_ESPECIE")->AsString()),
                   Texto(f("NUMERO_TITULO")->AsString()), Texto(f("DESCRICAO_TITULO")->AsString()),
                   Inteiro(f("CODIGO_CLIENTE")), Texto(f("CODIGO_EMPENHO")->AsString()), Data(f("DATA_EMISSAO")),
                   Data(f("DATA_VENCIMENTO")), Data(f("DATA_VENCIMENTO_ORIGINAL")), Numero(f("VALOR")),
                   Data(f("DATA_BAIXA")), Numero(f("VALOR_RECEBIDO")), Inteiro(f("CODIGO_TIPO_BAIXA")),
                   QLatin1Char(' ') + Texto(f("DESCRICAO_ESPECIE_COBRANCA")->AsString())});
    } catch (...) {
        // The failure path restores the row and the controls just as the normal path does before
        // it passes the error on; otherwise the list would stay detached from its data.
        q.GotoBookmark(marca);
        q.EnableControls();
        throw;
    }
    q.GotoBookmark(marca);
    q.EnableControls();
    // Closing flushes what is still buffered, so the file is on disk before its name goes back to
    // the caller.
    saida.close();
    return nome;
}

// The listing of the titles as listed (in the grid's order), with the header's choices.
void TF_Titulo_Receber_Novo::B_PrintClick(core::TObject* Sender)
{
    // Only a closed dataset stops the listing; an open one without rows goes on to the preview
    // with totals of zero.
    if (!Q_Titulo_Receber->Active())
        return;
    // The report is the owner handed to each band and control below, which is why nothing here
    // deletes them.
    rpt::TReport r(nullptr);
    r.Title = QStringLiteral("Listagem de Títulos a Receber");
    auto* titulo = new rpt::TBand(&r, rpt::rbPageHeader);
    titulo->Height = 74;
    Rotulo(&r, titulo, QStringLiteral("Listagem de Títulos a Receber"), 0, 0, true, 12);
    // Turns a box into text, "[X] " or "[ ] ". The state is read from the controls at the moment
    // of printing.
    const auto marca = [](const ui::TCheckBox* c) { return c->Checked() ? QStringLiteral("[X] ") : QStringLiteral("[ ] "); };
    Rotulo(&r, titulo, marca(CheckBox1) + QStringLiteral("Abertos   ") + marca(CheckBox2) + QStringLiteral("Liquidados   ")
                           + marca(CheckBox3) + QStringLiteral("Vencidos"),
           0, 24);
    Rotulo(&r, titulo, QStringLiteral("Empresa: ") + Combo_Empresa->Text(), 360, 24);
    struct Col { const char* campo; const char* titulo; double left, width; bool valor; };
    // Positions and widths are set by hand with a small gap: "Vr. Original" starts at 476, is 80
    // wide and ends at 556, and the next column starts at 558. The three amounts must stay at
    // indexes 7 to 9, in this order, because the totals take their place from there.
    const Col colunas[] = {{"CODIGO_EMPRESA", "Emp.", 0, 30, false},    {"CHAVE", "Chave", 32, 45, false},
                           {"CODIGO_ESPECIE", "Esp.", 80, 30, false},   {"NUMERO_TITULO", "Número", 112, 70, false},
                           {"DESCRICAO_TITULO", "Favorecido", 184, 170, false},
                           {"DATA_EMISSAO", "Emissão", 356, 58, false}, {"DATA_VENCIMENTO", "Vencimento", 416, 58, false},
                           {"VALOR", "Vr. Original", 476, 80, true},    {"VALOR_RECEBIDO_GRID", "Vr. Recebido", 558, 70, true},
                           {"VALOR_ATUALIZADO", "Vr. Atualizado", 630, 80, true}};
    auto* detalhe = new rpt::TBand(&r, rpt::rbDetail);
    detalhe->Height = 15;
    // One entry makes both the heading in the page header and the field in the detail band, at the
    // same left edge, so the two can't drift apart. The flag valor only decides the alignment.
    for (const Col& c : colunas) {
        Rotulo(&r, titulo, QString::fromUtf8(c.titulo), c.left, 54, true);
        Campo(&r, detalhe, c.campo, c.left, 0, c.width, c.valor ? rpt::taRightJustify : rpt::taLeftJustify);
    }
    // The amounts as the listing prints them.
    for (const char* c : {"VALOR", "VALOR_RECEBIDO_GRID", "VALOR_ATUALIZADO"})
        Q_Titulo_Receber->FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral("##,##0.00");
    r.SetDataSet(Q_Titulo_Receber);
    // The sums follow the order of the three names in the loop: original, received, updated. They
    // are collected in a pass over the records before the preview starts, since the summary labels
    // need them as finished text.
    double total[3] = {0, 0, 0};
    r.ForEachRecord([&] {
        int i = 0;
        for (const char* c : {"VALOR", "VALOR_RECEBIDO_GRID", "VALOR_ATUALIZADO"})
            total[i++] += Q_Titulo_Receber->FieldByName(QLatin1String(c))->AsFloat();
    });
    auto* sumario = new rpt::TBand(&r, rpt::rbSummary);
    sumario->Height = 20;
    Rotulo(&r, sumario, QStringLiteral("Total"), 356, 2, true);
    // Index i ties a sum to its column: total[0] goes under colunas[7], total[2] under colunas[9].
    for (int i = 0; i < 3; ++i) {
        auto* l = Rotulo(&r, sumario, core::FormatFloat(QStringLiteral("##,##0.00"), total[i]), colunas[7 + i].left, 2, true);
        // A label that sizes itself is just as wide as its caption, and right alignment would then
        // show nothing. With the column's full width the total lines up with the amounts above it.
        l->AutoSize = false;
        l->Width = colunas[7 + i].width;
        l->Alignment = rpt::taRightJustify;
    }
    auto* rodape = new rpt::TBand(&r, rpt::rbPageFooter);
    rodape->Height = 20;
    Rotulo(&r, rodape, QStringLiteral("Emissão: ")
                           + QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy h:mm:ss")), 0, 2);
    auto* pagina = new rpt::TSysData(&r);
    pagina->SetParent(rodape);
    pagina->Data = rpt::sdPageNumber;
    pagina->Text = QStringLiteral("Página ");
    pagina->Left = 330;
    pagina->Top = 2;
    Rotulo(&r, rodape, UsuarioBanco().trimmed(), 600, 2);
    // The list waits while its listing is shown.
    HabilitaControles(*Panel1, false);
    try {
        // The preview works on the local report through a pointer. It is declared in this inner
        // block, so it is released before the report is.
        core::Owned<TF_Preview> preview(core::Create<TF_Preview>(this));
        preview->Execute(&r);
    } catch (...) {
        HabilitaControles(*Panel1, true);
        Q_Titulo_ReceberAfterOpen(*Q_Titulo_Receber);
        throw;
    }
    // Both ways out of the preview do the same two things: enable the panel again and call the
    // after-open handler by hand, since the dataset itself was not reopened.
    HabilitaControles(*Panel1, true);
    Q_Titulo_ReceberAfterOpen(*Q_Titulo_Receber);
}

// Chave is the key of the title, Data the reference date for its updated amount. GeraArquivo
// chooses the outlet: 0 shows the preview, another value writes a PDF and stores it in the
// database without a dialog. Inside this method the name Data means the parameter and hides the
// helper above.
void TF_Titulo_Receber_Novo::GeraRelatorio(double Chave, core::TDateTime Data, int GeraArquivo)
{
    // Outer joins keep a title without client, bank, agent and so on; only its company must exist.
    // VALOR_ATUALIZADO has two ways. For a title in another index than the national currency it is
    // the open amount times the index value of the date, or times 1 if there is none: (1000 - 400)
    // * 5 gives 3000. Otherwise, also when the title has no index, the package calculates it.
    // ARQUIVO carries the key and the server's time, as in TR123_05032024_143000.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_RelatorioTituloReceber"), QStringLiteral(R"(SELECT /*PRG #4049*/ T.SEQUENCIAL_TITULO_RECEBER CHAVE, T.NUMERO_TITULO,
       '(' || TO_CHAR(EL.CODIGO_EMPRESA, 'fm00') || ') ' || EL.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_ORIGEM,
       '(' || TO_CHAR(E.CODIGO_EMPRESA, 'fm00') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,
       ET.CODIGO_ESPECIE || ' - ' || ET.DESCRICAO DESCRICAO_ESPECIE_TITULO,
       C.CODIGO_CLIENTE || ' - ' || C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,
       EM.CODIGO_CLIENTE || ' - ' || EM.RAZAO_SOCIAL RAZAO_SOCIAL_EMITENTE,
       R.CODIGO_REPRESENTANTE || ' - ' || R.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE,
       EP.CODIGO_EMPENHO || ' - ' || EP.DESCRICAO DESCRICAO_EMPENHO,
       B.CODIGO_BANCO || ' - ' || B.NOME NOME_BANCO, CC.NUMERO_CONTA || ' - ' || CC.NOME NOME_CONTA_CORRENTE,
       T.DATA_EMISSAO, T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO, I.DESCRICAO DESCRICAO_INDICE,
       T.VALOR, T.MULTA, T.MORA_DIARIA, T.DESCONTO, T.DATA_DESCONTO, T.ABATIMENTO,
       (SELECT I2.CIFRA FROM NORIX_FIN.INDICE I2 WHERE I2.CODIGO_INDICE = (SELECT MOEDA_NACIONAL FROM NORIX.CONFIG_NORIX))
         CIFRA_MOEDA_NACIONAL,
       CASE WHEN T.CODIGO_INDICE <> (SELECT MOEDA_NACIONAL FROM NORIX.CONFIG_NORIX)
            THEN (T.VALOR - ROUND(NORIX_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE), 2))
                 * NVL(NORIX_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE), 1)
            ELSE NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE) END VALOR_ATUALIZADO,
       T.USUARIO_CRIACAO || ' ' || TO_CHAR(T.DATA_CRIACAO, 'DD/MM/YYYY') CRIACAO, T.OBSERVACAO,
       'TR' || T.SEQUENCIAL_TITULO_RECEBER || '_' || TO_CHAR(SYSDATE, 'ddmmyyyy_hh24miss') ARQUIVO
  FROM NORIX_FIN.TITULO_RECEBER T
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  LEFT JOIN NORIX_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL
  LEFT JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  LEFT JOIN NORIX_FIN.CLIENTE EM ON EM.CODIGO_CLIENTE = T.CODIGO_CLIENTE_EMITENTE
  LEFT JOIN NORIX_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE
  LEFT JOIN NORIX_GER.EMPENHO EP ON EP.CODIGO_EMPENHO = T.CODIGO_EMPENHO
  LEFT JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN NORIX_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :CHAVE)")));
    q->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(Chave);
    q->ParamByName(QStringLiteral("HOJE"))->SetAsDateTime(Data);
    q->Open();
    // Without a row the preview request gets a message, while the storing request returns silently
    // and leaves the attachment table untouched.
    if (q->IsEmpty()) {
        if (GeraArquivo == 0)
            ui::MessageDlg(QStringLiteral("Não Existe dados para ser impresso."), ui::mtInformation, {ui::mbOK});
        return;
    }
    for (const char* c : {"VALOR", "MULTA", "MORA_DIARIA", "DESCONTO", "ABATIMENTO", "VALOR_ATUALIZADO"})
        q->FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral("#,0.00;-#,0.00");
    // Declared after the query and so destroyed before it: the report never outlives the dataset
    // it reads.
    rpt::TReport r(nullptr);
    r.Title = QStringLiteral("Título a Receber Manual");
    auto* cabecalho = new rpt::TBand(&r, rpt::rbPageHeader);
    cabecalho->Height = 50;
    // The logo is optional; without one the title keeps its place at 200. With a height of 45 the
    // image fits the band of 50.
    if (const std::optional<QImage> logo = LogotipoEmpresa()) {
        auto* imagem = new rpt::TImage(&r);
        imagem->SetParent(cabecalho);
        imagem->Picture = *logo;
        imagem->Width = 90;
        imagem->Height = 45;
    }
    Rotulo(&r, cabecalho, QStringLiteral("Título a Receber Manual"), 200, 10, true, 12);
    auto* corpo = new rpt::TBand(&r, rpt::rbDetail);
    corpo->Height = 420;
    struct Linha { const char* rotulo; const char* campo; double left, top; };
    // Rows are 22 apart. Each field starts 100 to the right of its label and is 190 wide, so a
    // field of the first column ends at 290, just before the second column at 300.
    const Linha linhas[] = {
        {"Chave", "CHAVE", 0, 0}, {"Número", "NUMERO_TITULO", 300, 0},
        {"Local", "RAZAO_SOCIAL_EMPRESA_ORIGEM", 0, 22}, {"Empresa", "RAZAO_SOCIAL_EMPRESA", 0, 44},
        {"Espécie", "DESCRICAO_ESPECIE_TITULO", 0, 66}, {"Cliente", "RAZAO_SOCIAL_CLIENTE", 0, 88},
        {"Emitente", "RAZAO_SOCIAL_EMITENTE", 0, 110}, {"Agente", "RAZAO_SOCIAL_REPRESENTANTE", 0, 132},
        {"Conta Contábil", "DESCRICAO_EMPENHO", 0, 154}, {"Banco", "NOME_BANCO", 0, 176},
        {"Conta Corrente", "NOME_CONTA_CORRENTE", 300, 176}, {"Movimento", "DATA_EMISSAO", 0, 198},
        {"Vencimento Original", "DATA_VENCIMENTO_ORIGINAL", 0, 220}, {"Vencimento", "DATA_VENCIMENTO", 300, 220},
        {"Moeda", "DESCRICAO_INDICE", 0, 242}, {"Valor", "VALOR", 0, 264}, {"Multa", "MULTA", 300, 264},
        {"Mora Diária", "MORA_DIARIA", 0, 286}, {"Desconto", "DESCONTO", 300, 286},
        {"%        Até", "DATA_DESCONTO", 500, 286}, {"Abatimento", "ABATIMENTO", 0, 308},
        {"Valor Atualizado", "VALOR_ATUALIZADO", 300, 308}, {"Criação", "CRIACAO", 0, 330}};
    for (const Linha& l : linhas) {
        Rotulo(&r, corpo, QString::fromUtf8(l.rotulo) + QLatin1Char(':'), l.left, l.top, true);
        Campo(&r, corpo, l.campo, l.left + 100, l.top, 190);
    }
    Rotulo(&r, corpo, QStringLiteral("Observação:"), 0, 352, true);
    // The remarks get a memo and not a plain text field. It comes last in the band, at 352, with
    // the rest of the 420 left for it.
    auto* obs = new rpt::TDBMemo(&r);
    obs->SetParent(corpo);
    obs->DataField = QStringLiteral("OBSERVACAO");
    obs->Left = 100;
    obs->Top = 352;
    obs->Width = 560;
    obs->Font.setPointSize(8);
    auto* rodape = new rpt::TBand(&r, rpt::rbPageFooter);
    rodape->Height = 20;
    Rotulo(&r, rodape, QStringLiteral("Usuário: ") + UsuarioBanco(), 0, 2);
    Rotulo(&r, rodape, QStringLiteral("Emissão: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")),
           250, 2);
    auto* pagina = new rpt::TSysData(&r);
    pagina->SetParent(rodape);
    pagina->Data = rpt::sdPageNumber;
    pagina->Text = QStringLiteral("Página: ");
    pagina->Left = 600;
    pagina->Top = 2;
    r.SetDataSet(q.get());
    if (GeraArquivo == 0) {
        core::Owned<TF_Preview> preview(core::Create<TF_Preview>(this));
        preview->Execute(&r);
        return;
    }
    // Written in a private temporary folder, stored, and gone with the folder.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw core::Exception(QStringLiteral("Não foi possível criar a pasta temporária do relatório."));
    // The plain name is what the database stores; only the path on disk goes through
    // NomeArquivoSeguro.
    const QString nome = q->FieldByName(QStringLiteral("ARQUIVO"))->AsString() + QStringLiteral(".PDF");
    const QString caminho = pasta.filePath(NomeArquivoSeguro(nome));
    r.PrintToPdf(caminho);
    QFile pdf(caminho);
    if (!pdf.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("Não foi possível ler o relatório %1.").arg(nome));
    const QByteArray conteudo = pdf.readAll();
    pdf.close();
    // The block updates first and inserts only when no row was hit, so a second run for the same
    // title replaces its stored report instead of adding another. NOME, RELATORIO and CHAVE occur
    // in both statements but are each bound once, by name.
    core::Owned<db::TQuery> grava(CriaQuery(nullptr, QStringLiteral("Q_Anexo"), QStringLiteral(R"(BEGIN
  UPDATE NORIX_FIN.TITULO_RECEBER_ANEXO SET NOME_RELATORIO = :NOME, RELATORIO_APROVACAO = :RELATORIO
   WHERE SEQUENCIAL_TITULO_RECEBER = :CHAVE;
  IF SQL%ROWCOUNT = 0 THEN
    INSERT INTO NORIX_FIN.TITULO_RECEBER_ANEXO (ID_TITULO_RECEBER_ANEXO, SEQUENCIAL_TITULO_RECEBER, NOME_RELATORIO,
      RELATORIO_APROVACAO)
    VALUES (NORIX_FIN.SQ_TITULO_RECEBER_ANEXO.NEXTVAL, :CHAVE, :NOME, :RELATORIO);
  END IF;
END;)")));
    grava->ParamByName(QStringLiteral("NOME"))->SetAsString(nome);
    grava->ParamByName(QStringLiteral("RELATORIO"))->SetAsBlob(conteudo);
    grava->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(Chave);
    grava->Database()->RunInTransaction([&] { grava->ExecSQL(); });
}
