/*
 * Runs the notification window: it builds the controls and queries, fills the recipient grid from
 * the caller's entities, and turns the checked rows into queued database rows.
 * gerenciarNotificacoes must run before the user sends, because it sets the process, company,
 * table name and entity list that later steps read. On sending, the grid's dataset becomes a list
 * of TNotificacoes, which is validated, has its new addresses registered, and is then written by
 * notificar in one transaction. The attachment list and the list box are two views of the same
 * data, matched by position. Entities are held as plain pointers, so they must outlive the
 * sending.
 */
#include "framework/U_Notify.h"

#include <QFile>
#include <QFileInfo>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/Transaction.h"

// Takes ownership of the tag. Nothing checks for a placeholder already present: Tag finds the
// first one added, and the substitution runs through them in this same order.
bool TEntidade::adicionarTag(std::unique_ptr<TTag> tag)
{
    ListaTags.push_back(std::move(tag));
    return false;
}

bool TEntidade::adicionarTag(const QVariant& variavel, const QVariant& valor)
{
    auto tag = std::make_unique<TTag>();
    tag->variavel = variavel;
    tag->valor = valor;
    return adicionarTag(std::move(tag));
}

// Compares the placeholder exactly, including case, unlike SubstituiVariavelMensagem, which
// ignores case. The returned pointer still belongs to the entity, and nullptr means that no tag
// has that name.
TTag* TEntidade::Tag(const QString& variavel) const
{
    for (const auto& t : ListaTags)
        if (t->variavel.toString() == variavel)
            return t.get();
    return nullptr;
}

namespace {
// An unset value reads as an empty text, so the emptiness checks treat a field never filled like
// one left blank.
QString Texto(const QVariant& v)
{
    return v.isValid() ? v.toString() : QString();
}

// Brings a key to one text form through double, so that 12 held as an integer, a floating number
// or a text gives the same result and can be compared or stored. A value that is not a number
// becomes 0.
QString ChaveTexto(const QVariant& v)
{
    return core::FloatToStr(v.toDouble());
}
} // namespace

TF_Notify::TF_Notify(core::TComponent* owner) : TF_Single_Form5(owner)
{
    SetName(QStringLiteral("F_Notify"));
    SetCaption(QStringLiteral("Notificação"));
    // The newer shell writes white on its toolbar strip; the window's own fields write dark.
    Font()->SetColor(ui::clWindowText);
    SetClientWidth(1016);
    SetClientHeight(563);
    btnEnviar = CriaBotao(this, ToolBar1, QStringLiteral("btnEnviar"), QStringLiteral("&Enviar"),
                          QStringLiteral("Enviar Notificação"), 65, 26);
    btnEnviar->OnClick = ui::Method(this, &TF_Notify::btnEnviarClick);
    // Enviar sits before Sair.
    B_Sair->SetParent(nullptr);
    B_Sair->SetParent(ToolBar1);

    pnlRemetente = CriaPainel(this, this, QStringLiteral("pnlRemetente"), ui::alTop, 36);
    lblRemetente = CriaLabel(this, pnlRemetente, QStringLiteral("lblRemetente"), QStringLiteral("Remetente"), 8, 10);
    cmbRemetente = CriaComponente<ui::TComboBox>(this, pnlRemetente, QStringLiteral("cmbRemetente"));
    cmbRemetente->SetBounds(80, 7, 400, 21);
    cmbRemetente->SetTabStop(true);

    pnlAnexo = CriaPainel(this, this, QStringLiteral("pnlAnexo"), ui::alBottom, 120);
    lblAnexo = CriaLabel(this, pnlAnexo, QStringLiteral("lblAnexo"), QStringLiteral("Anexo"), 8, 6);
    btnAnexarArquivo = CriaSpeedButton(this, pnlAnexo, QStringLiteral("btnAnexarArquivo"), QStringLiteral("Anexar Arquivo"), 8, 24, 120);
    btnAnexarArquivo->OnClick = ui::Method(this, &TF_Notify::btnAnexarArquivoClick);
    btnRemoverAnexo = CriaSpeedButton(this, pnlAnexo, QStringLiteral("btnRemoverAnexo"), QStringLiteral("Remover Anexo"), 8, 54, 120);
    btnRemoverAnexo->OnClick = ui::Method(this, &TF_Notify::btnRemoverAnexoClick);
    lvAnexos = CriaComponente<ui::TListBox>(this, pnlAnexo, QStringLiteral("lvAnexos"));
    lvAnexos->SetBounds(136, 24, 860, 88);
    // The row index of the list box is used directly on listaAnexos, which works because both keep
    // the same order. The range check also covers -1, when no row is selected.
    lvAnexos->OnDblClick = [this](core::TObject*) {
        const int i = lvAnexos->ItemIndex();
        if (i >= 0 && i < int(listaAnexos.size()))
            U_NORIX::AbreArquivo(Texto(listaAnexos[std::size_t(i)]->caminhoArquivo));
    };
    opdCaminhoDocumento = new ui::TOpenDialog(this);
    opdCaminhoDocumento->SetName(QStringLiteral("opdCaminhoDocumento"));
    opdCaminhoDocumento->Filter = QStringLiteral("*.*|*.*");

    pnlDados = CriaPainel(this, this, QStringLiteral("pnlDados"), ui::alClient);
    lblAssunto = CriaLabel(this, pnlDados, QStringLiteral("lblAssunto"), QStringLiteral("Assunto"), 8, 8);
    edtAssunto = CriaComponente<ui::TEdit>(this, pnlDados, QStringLiteral("edtAssunto"));
    edtAssunto->SetBounds(80, 5, 400, 21);
    edtAssunto->SetTabStop(true);
    btnLocalizarAssunto = CriaBotaoPesquisa(this, pnlDados, QStringLiteral("btnLocalizarAssunto"), 484, 5);
    btnLocalizarAssunto->SetHint(QStringLiteral("Selecionar o Assunto"));
    btnLocalizarAssunto->OnClick = ui::Method(this, &TF_Notify::btnLocalizarAssuntoClick);
    lblMensagem = CriaLabel(this, pnlDados, QStringLiteral("lblMensagem"), QStringLiteral("Mensagem"), 8, 34);
    meMensagens = CriaComponente<ui::TMemo>(this, pnlDados, QStringLiteral("meMensagens"));
    meMensagens->SetBounds(80, 32, 420, 248);
    meMensagens->SetTabStop(true);

    gbDestinatarios = CriaComponente<ui::TGroupBox>(this, pnlDados, QStringLiteral("gbDestinatarios"));
    gbDestinatarios->SetCaption(QStringLiteral("Destinatários"));
    gbDestinatarios->SetBounds(510, 0, 500, 370);
    // The condition 1 = 2 makes the query return no rows while still describing its columns. It
    // serves as an empty table that alimentarGridDestinatario fills, with a numeric SELECIONADO
    // column behind the check box.
    qryDestinatario = CriaQuery(this, QStringLiteral("qryDestinatario"),
                                QStringLiteral("SELECT 0 SELECIONADO, E.ID_ENTIDADE, E.CODIGO_ENTIDADE CODIGO_CLIENTE, "
                                               "E.NOME RAZAO_SOCIAL, E.EMAIL FROM NORIX_VEN.ENTIDADE E WHERE 1 = 2"));
    // Keeps the appended and edited rows in the dataset's own cache, so that posting a row here
    // does not try to write to NORIX_VEN.ENTIDADE.
    qryDestinatario->CachedUpdates = true;
    dstDestinatario = CriaFonte(this, QStringLiteral("dstDestinatario"), qryDestinatario);
    grdDestinatario = CriaComponente<ui::TcxGrid>(this, gbDestinatarios, QStringLiteral("grdDestinatario"));
    grdDestinatario->SetBounds(8, 18, 456, 310);
    btnEmailDestinatario = CriaBotaoPesquisa(this, gbDestinatarios, QStringLiteral("btnEmailDestinatario"), 468, 18);
    btnEmailDestinatario->SetHint(QStringLiteral("Outros e-mails da entidade"));
    btnEmailDestinatario->OnClick = ui::Method(this, &TF_Notify::btnEmailDestinatarioClick);
    grdDestinatarioDBTableView1 = new ui::TcxGridDBTableView(this);
    grdDestinatarioDBTableView1->SetName(QStringLiteral("grdDestinatarioDBTableView1"));
    grdDestinatario->AddLevel()->SetGridView(grdDestinatarioDBTableView1);
    grdDestinatarioDBTableView1->DataController()->SetDataSource(dstDestinatario);
    const auto coluna = [this](const char* nome, const char* campo, const QString& titulo, int largura) {
        return CriaColunaVisao(grdDestinatarioDBTableView1, QLatin1String(nome), QLatin1String(campo), titulo, largura);
    };
    grdDestinatarioDBTVSelecionado = coluna("grdDestinatarioDBTVSelecionado", "SELECIONADO", QString(), 24);
    grdDestinatarioDBTVSelecionado->SetCheckBoxProperties();
    grdDestinatarioDBTableView1Column1 = coluna("grdDestinatarioDBTableView1Column1", "CODIGO_CLIENTE", QStringLiteral("Código"), 60);
    grdDestinatarioDBTableView1Column1->Editing = false;
    grdDestinatarioDBTableView1Column2 = coluna("grdDestinatarioDBTableView1Column2", "RAZAO_SOCIAL", QStringLiteral("Razão Social"), 180);
    grdDestinatarioDBTableView1Column2->Editing = false;
    // This column and the check box are left editable, so the user can type or correct addresses;
    // several go in one cell, separated by semicolons.
    grdDestinatarioDBTableView1Column3 = coluna("grdDestinatarioDBTableView1Column3", "EMAIL", QStringLiteral("e-mail"), 200);
    // The mode is captured by value because the click handler runs long after this helper's
    // parameters are gone.
    const auto botao = [this](const char* nome, const QString& texto, int left, int modo) {
        auto* b = CriaSpeedButton(this, gbDestinatarios, QLatin1String(nome), texto, left, 334, 120);
        b->OnClick = [this, modo](core::TObject*) { marca(modo); };
        return b;
    };
    b_SelecionarTodos = botao("b_SelecionarTodos", QStringLiteral("Selecionar Todos"), 8, 1);
    b_DesmarcarTodos = botao("b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"), 132, 0);
    b_InverterSelecao = botao("b_InverterSelecao", QStringLiteral("Inverter Seleção"), 256, -1);

    // ORDEM puts the process's default sender ahead of the user's own addresses. UNION drops only
    // rows equal in both columns, so an address that is both the default and the user's own
    // appears twice.
    qryRemetente = CriaQuery(this, QStringLiteral("qryRemetente"), QStringLiteral(
        R"(SELECT 1 ORDEM, REMETENTE_DEFAULT FROM NORIX.PROCESSO_NOTIFICACAO WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO
UNION
SELECT 2 ORDEM, EM.EMAIL REMETENTE_DEFAULT FROM NORIX_RH.FUNCIONARIO F, NORIX_VEN.ENTIDADE_EMAIL EM
 WHERE F.ID_ENTIDADE = EM.ID_ENTIDADE AND TRIM(F.USERNAME) = TRIM(:USUARIO)
ORDER BY 1)"));
    // The outer join keeps an entity that has no address: it comes back as one row with a null
    // EMAIL. An empty result therefore means that the entity itself was not found. A null address
    // type counts as 'PE'.
    qryEntidade = CriaQuery(this, QStringLiteral("qryEntidade"), QStringLiteral(
        R"(SELECT E.CODIGO_ENTIDADE, E.NOME, EM.EMAIL, NVL(EM.TIPO_MAIL, 'PE') TIPO_MAIL
  FROM NORIX_VEN.ENTIDADE E, NORIX_VEN.ENTIDADE_EMAIL EM
 WHERE E.ID_ENTIDADE = EM.ID_ENTIDADE (+) AND E.ID_ENTIDADE = :ID_ENTIDADE
 ORDER BY EM.ID_ENTIDADE_EMAIL)"));
}

QString TF_Notify::tipoEmail() const
{
    return idProcesso == 1 ? QStringLiteral("FI") : idProcesso == 2 ? QStringLiteral("CP") : QString();
}

void TF_Notify::gerenciarNotificacoes(double idTipoProcesso, const QString& tabela,
                                      const std::vector<const TEntidade*>& ListaEntidade, double vCodigoEmpresa,
                                      bool vExibiListaAnexos)
{
    idProcesso = idTipoProcesso;
    vTabela = tabela;
    codigoEmpresa = vCodigoEmpresa;
    pnlAnexo->SetVisible(vExibiListaAnexos);
    // Without the attachment panel the message box grows from 248 to 378 to use the freed space.
    meMensagens->SetHeight(vExibiListaAnexos ? 248 : 378);
    // Reopening the query discards the rows of an earlier call, so the grid starts empty before
    // the new entities are appended.
    qryDestinatario->Close();
    qryDestinatario->Open();
    qryRemetente->Close();
    qryRemetente->ParamByName(QStringLiteral("ID_PROCESSO"))->SetValue(idProcesso);
    qryRemetente->ParamByName(QStringLiteral("USUARIO"))->SetValue(U_NORIX::UsuarioBanco().trimmed());
    qryRemetente->Open();
    QStringList remetentes;
    for (qryRemetente->First(); !qryRemetente->Eof(); qryRemetente->Next())
        remetentes << qryRemetente->FieldByName(QStringLiteral("REMETENTE_DEFAULT"))->AsString();
    cmbRemetente->Items()->Assign(remetentes);
    // The rows come ordered by ORDEM, so the first is the process's default sender when there is
    // one, and otherwise one of the user's addresses. With no rows the field is left blank, and
    // validation will then ask for a sender.
    cmbRemetente->SetText(remetentes.isEmpty() ? QString() : remetentes.first());
    alimentarGridDestinatario(ListaEntidade);
    // Copies the pointers and not the entities. They are read again on sending, to match rows to
    // entities and to fill in the tags.
    ListaEntidades = ListaEntidade;
}

// Appends one checked row per entity found, with its addresses of the process's type joined by
// semicolons. It does not clear the grid, so a second call adds to the rows already there.
void TF_Notify::alimentarGridDestinatario(const std::vector<const TEntidade*>& ListaEntidade)
{
    const QString tipo = tipoEmail();
    for (const TEntidade* entidade : ListaEntidade) {
        qryEntidade->Close();
        qryEntidade->ParamByName(QStringLiteral("ID_ENTIDADE"))->SetValue(entidade->idEntidade.toDouble());
        qryEntidade->Open();
        // Skips an entity that is not in the database; it gets no row and so no notification.
        if (qryEntidade->IsEmpty())
            continue;
        QStringList emails;
        for (; !qryEntidade->Eof(); qryEntidade->Next())
            if (!qryEntidade->FieldByName(QStringLiteral("EMAIL"))->IsNull()
                && qryEntidade->FieldByName(QStringLiteral("TIPO_MAIL"))->AsString() == tipo)
                emails << qryEntidade->FieldByName(QStringLiteral("EMAIL"))->AsString();
        // The loop above left the query at its end. Going back to the first row makes the code and
        // name readable; they are the same on every row of the entity.
        qryEntidade->First();
        qryDestinatario->Append();
        qryDestinatario->FieldByName(QStringLiteral("SELECIONADO"))->SetValue(1);
        qryDestinatario->FieldByName(QStringLiteral("ID_ENTIDADE"))->SetValue(entidade->idEntidade.toDouble());
        qryDestinatario->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(
            qryEntidade->FieldByName(QStringLiteral("CODIGO_ENTIDADE"))->Value());
        qryDestinatario->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->SetValue(
            qryEntidade->FieldByName(QStringLiteral("NOME"))->Value());
        // Two matching addresses A and B are stored as "A;B", the form that validation and
        // registration split again. With no match the text is empty, and sending is refused until
        // the user fills it in or unchecks the row.
        qryDestinatario->FieldByName(QStringLiteral("EMAIL"))->SetValue(emails.join(QLatin1Char(';')));
        qryDestinatario->Post();
    }
    qryDestinatario->First();
}

void TF_Notify::FormShow(core::TObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // Rebuilds the box from listaAnexos each time the window is shown. This brings in attachments
    // added by the caller beforehand and restores the matching positions that the click handlers
    // rely on.
    lvAnexos->Items()->Clear();
    for (const auto& a : listaAnexos)
        lvAnexos->Items()->Add(Texto(a->nomeArquivo) + QStringLiteral("  (") + Texto(a->tamanhoArquivo) + QLatin1Char(')'));
}

// Stores its own copy of the attachment and overrides its entity with idEntidade, where 0 means
// every recipient. Names are unique across the whole list: a second file of the same name is
// refused with a message, even from another folder or for another entity. Callers must add to the
// list box only when this returns true.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, double idEntidade)
{
    for (const auto& a : listaAnexos)
        if (Texto(a->nomeArquivo) == Texto(anexo.nomeArquivo)) {
            ui::MessageDlg(QStringLiteral("ATENÇÃO: O Arquivo \" ") + Texto(anexo.nomeArquivo)
                               + QStringLiteral("\" já foi anexado. Por favor verifique."),
                           ui::mtWarning, {ui::mbOK});
            return false;
        }
    auto copia = std::make_unique<TAnexo>(anexo);
    copia->idEntidade = idEntidade;
    listaAnexos.push_back(std::move(copia));
    return true;
}

// Removes by file name without the folder, which identifies one attachment because adicionarAnexo
// refuses repeated names. It leaves the list box alone; a caller with the window open must delete
// the matching line too.
void TF_Notify::removerAnexo(const QString& arquivo)
{
    listaAnexos.erase(std::remove_if(listaAnexos.begin(), listaAnexos.end(),
                                     [&](const auto& a) { return Texto(a->nomeArquivo) == arquivo; }),
                      listaAnexos.end());
}

void TF_Notify::btnAnexarArquivoClick(core::TObject* Sender)
{
    // Stops when the dialog is cancelled or when the chosen path is not an existing file, such as
    // a folder.
    if (!opdCaminhoDocumento->Execute() || !QFileInfo(opdCaminhoDocumento->FileName).isFile())
        return;
    TAnexo anexo;
    anexo.nomeArquivo = QFileInfo(opdCaminhoDocumento->FileName).fileName();
    anexo.caminhoArquivo = opdCaminhoDocumento->FileName;
    anexo.tamanhoArquivo = getTamanhoArquivoFormatado(opdCaminhoDocumento->FileName);
    // Entity 0 sends the file to every recipient. The line is added only after the attachment was
    // accepted, otherwise the box would hold one row more than listaAnexos and later indexes would
    // point to the wrong file.
    if (adicionarAnexo(anexo, 0))
        lvAnexos->Items()->Add(Texto(anexo.nomeArquivo) + QStringLiteral("  (") + Texto(anexo.tamanhoArquivo) + QLatin1Char(')'));
}

void TF_Notify::btnRemoverAnexoClick(core::TObject* Sender)
{
    const int i = lvAnexos->ItemIndex();
    // Covers both no selection (-1) and an index past the end, before either list is touched.
    if (i < 0 || i >= int(listaAnexos.size()))
        return;
    lvAnexos->Items()->Delete(i);
    removerAnexo(Texto(listaAnexos[std::size_t(i)]->nomeArquivo));
}

void TF_Notify::btnLocalizarAssuntoClick(core::TObject* Sender)
{
    // The search window is created on first use and then shared through its global pointer.
    if (!F_PesquisaGlobal2)
        ui::Application->CreateForm(F_PesquisaGlobal2);
    const QString processo = core::FloatToStr(idProcesso);
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT ID_AUTO_TEXTO \"Código\", ASSUNTO \"Assunto\", MENSAGEM \"Mensagem\" "
                       "FROM NORIX.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = ") + processo,
        1, 2, 3, pgWordSearch);
    // An invalid or empty value means that nothing was picked, and the subject and message stay as
    // they were.
    if (!escolhido.isValid() || escolhido.toString().isEmpty())
        return;
    const QString condicao = QStringLiteral("ID_PROCESSO_NOTIFICACAO = ") + processo;
    // The search gives back the ID_AUTO_TEXTO of the chosen row. Subject and message are then read
    // by that key, under the same process condition as the search.
    const QVariant assunto = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX.AUTO_TEXTO"), QStringLiteral("ASSUNTO"),
                                                      QStringLiteral("ID_AUTO_TEXTO"), condicao, escolhido);
    const QVariant mensagem = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX.AUTO_TEXTO"), QStringLiteral("MENSAGEM"),
                                                       QStringLiteral("ID_AUTO_TEXTO"), condicao, escolhido);
    edtAssunto->SetText(Texto(assunto));
    // The subject is replaced, but the message is added below what is already written: "A"
    // followed by a stored "B" becomes the two lines A and B. This lets the user combine several
    // stored texts.
    meMensagens->SetText(meMensagens->Text().isEmpty() ? Texto(mensagem) : meMensagens->Text() + QLatin1Char('\n') + Texto(mensagem));
}

// The recipient's other addresses, of every type but the process's own, added to its e-mail text.
void TF_Notify::btnEmailDestinatarioClick(core::TObject* Sender)
{
    db::TQuery* q = qryDestinatario;
    // Posts a row still being edited, so that an address just typed in the grid is part of the
    // text extended below.
    if (q->State() == db::dsEdit || q->State() == db::dsInsert)
        q->Post();
    if (q->IsEmpty())
        return;
    q->Edit();
    if (!F_PesquisaGlobal2)
        ui::Application->CreateForm(F_PesquisaGlobal2);
    const QString tipo = tipoEmail().isEmpty() ? QStringLiteral("TODOS") : tipoEmail();
    // The code and the type are the program's own values, never typed text.
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral(R"(SELECT EM.EMAIL "Email",
       DECODE(NVL(EM.TIPO_MAIL, 'PE'), 'FI', 'Financeiro', 'FA', 'Faturamento', 'CO', 'Comercial',
              'EX', 'Exportação', 'PE', 'Pessoal', 'CP', 'Compras',
              'Transferencia de Arquivos') "Tipo de Email"
  FROM NORIX_VEN.ENTIDADE E, NORIX_VEN.ENTIDADE_EMAIL EM
 WHERE E.ID_ENTIDADE = EM.ID_ENTIDADE
   AND NVL(EM.TIPO_MAIL, 'PE') <> ')")
            + tipo + QStringLiteral("'\n   AND E.CODIGO_ENTIDADE = ")
            + ChaveTexto(q->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value()),
        1, 2, 3, pgWordSearch);
    if (escolhido.isValid() && !escolhido.toString().isEmpty()) {
        db::TField* email = q->FieldByName(QStringLiteral("EMAIL"));
        const QString atual = email->AsString();
        // The chosen address goes after the existing ones, so "A" becomes "A;B". Repeats are not
        // filtered out here.
        email->SetAsString(atual.isEmpty() ? escolhido.toString() : atual + QLatin1Char(';') + escolhido.toString());
    }
    // Runs whether or not something was picked, to close the edit opened before the search.
    q->Post();
}

// Applies one mode to every recipient row and returns to the first. With rows checked, unchecked,
// checked, mode -1 leaves them unchecked, checked, unchecked, while mode 1 changes only the middle
// one.
void TF_Notify::marca(int modo)
{
    db::TQuery* q = qryDestinatario;
    if (q->State() == db::dsEdit || q->State() == db::dsInsert)
        q->Post();
    for (q->First(); !q->Eof(); q->Next()) {
        const bool marcado = q->FieldByName(QStringLiteral("SELECIONADO"))->AsFloat() == 1;
        const bool novo = modo < 0 ? !marcado : modo == 1;
        // Rows already in the wanted state are passed over, which avoids a needless edit and post.
        if (novo == marcado)
            continue;
        q->Edit();
        q->FieldByName(QStringLiteral("SELECIONADO"))->SetValue(novo ? 1 : 0);
        q->Post();
    }
    q->First();
}

// Reads the check boxes through the grid's data controller, so the dataset's current row does not
// move. A row still being edited must be posted first, as btnEnviarClick does.
bool TF_Notify::ExisteDestinatarioSelecionado()
{
    for (int r = 0; r < grdDestinatarioDBTableView1->DataController()->RecordCount(); ++r)
        if (grdDestinatarioDBTableView1->DataController()->Values(r, grdDestinatarioDBTVSelecionado->Index()).toDouble() == 1)
            return true;
    return false;
}

// Builds one notification per checked row, all sharing the same subject, message, sender and
// attachment pointers. Placeholders are still unreplaced here; notificar fills them in. The result
// points into listaAnexos and to the caller's entities, so it must be used before an attachment is
// removed or an entity is destroyed.
std::vector<TNotificacoes> TF_Notify::alimentarListaNotificacoes()
{
    std::vector<TNotificacoes> lista;
    db::TQuery* q = qryDestinatario;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("SELECIONADO"))->AsFloat() != 1)
            continue;
        TNotificacoes n;
        n.assunto = edtAssunto->Text();
        n.mensagem = meMensagens->Text();
        n.remetente = cmbRemetente->Text();
        n.destinatario = q->FieldByName(QStringLiteral("EMAIL"))->AsString();
        n.tabela = vTabela;
        n.chave = q->FieldByName(QStringLiteral("ID_ENTIDADE"))->Value();
        n.nome = q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString();
        n.idProcesso = idProcesso;
        n.codigoEmpresa = codigoEmpresa;
        for (const auto& a : listaAnexos)
            n.ListaAnexos.push_back(a.get());
        // Finds the entity behind the row by comparing keys as text, since the two values may be
        // held in different numeric types. If the caller listed an entity twice, the last one is
        // used; with no match the pointer stays null and no tags are replaced.
        for (const TEntidade* e : ListaEntidades)
            if (ChaveTexto(e->idEntidade) == ChaveTexto(n.chave))
                n.Entidade = e;
        lista.push_back(std::move(n));
    }
    q->First();
    return lista;
}

// A plain check of form, not of existence. The text needs at least 8 characters, exactly one @, at
// least one dot, and none of the listed characters, which include accented letters and the plus
// sign. The caller trims it first.
bool TF_Notify::EmailValido(const QString& email)
{
    static const QString proibidos =
        QStringLiteral("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
    if (email.size() <= 7 || email.count(QLatin1Char('@')) != 1 || !email.contains(QLatin1Char('.')))
        return false;
    const auto ponta = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('@'); };
    // Besides rejecting a dot or @ at either end, this guarantees that the @ has a character on
    // both sides, which the two at() calls below depend on.
    if (ponta(email.front()) || ponta(email.back()))
        return false;
    const int arroba = int(email.indexOf(QLatin1Char('@')));
    if (email.at(arroba - 1) == QLatin1Char('.') || email.at(arroba + 1) == QLatin1Char('.'))
        return false;
    for (QChar c : email)
        if (proibidos.contains(c))
            return false;
    return true;
}

// Stops at the first notification with a problem and shows one message naming its entity, so the
// user corrects them one at a time. Blank fields are checked before the addresses. An empty list
// passes.
bool TF_Notify::validarListaDeEmail(const std::vector<TNotificacoes>& lista)
{
    for (const TNotificacoes& n : lista) {
        const QString quem = ChaveTexto(n.chave) + QStringLiteral(" - ") + Texto(n.nome) + QStringLiteral("!");
        QString erro;
        if (Texto(n.mensagem).trimmed().isEmpty())
            erro = QStringLiteral("É Necessário Informar uma Mensagem para a Entidade: ") + quem;
        else if (Texto(n.remetente).trimmed().isEmpty())
            erro = QStringLiteral("É Necessário Informar o Remetente para a Entidade: ") + quem;
        else if (Texto(n.assunto).trimmed().isEmpty())
            erro = QStringLiteral("É Necessário Informar o Assunto para a Entidade: ") + quem;
        else if (Texto(n.destinatario).trimmed().isEmpty())
            erro = QStringLiteral("É Necessário informar o Email para a Entidade: ") + quem;
        else
            for (const QString& email : Texto(n.destinatario).split(QLatin1Char(';')))
                if (!EmailValido(email.trimmed()))
                    erro = QStringLiteral("Email Inválido para a Entidade: ") + quem;
        if (!erro.isEmpty()) {
            ui::MessageDlg(erro, ui::mtWarning, {ui::mbOK});
            return false;
        }
    }
    return true;
}

// Saves the addresses used for each entity that are not yet registered under the process's type,
// or under PE when the process has none. The same address under another type does not count as
// registered.
void TF_Notify::GravaEmailsEntidade(const std::vector<TNotificacoes>& lista)
{
    const QString tipo = tipoEmail().isEmpty() ? QStringLiteral("PE") : tipoEmail();
    for (const TNotificacoes& n : lista) {
        QString destinatario = Texto(n.destinatario);
        // Line breaks pasted into the cell are dropped before splitting, so they cannot end up
        // inside a stored address.
        destinatario.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        for (QString email : destinatario.split(QLatin1Char(';'))) {
            email = email.trimmed();
            if (email.isEmpty())
                continue;
            // Each address has its own handler, so a failure on one does not keep the following
            // ones from being tried.
            try {
                core::Owned<db::TQuery> existe(CriaQuery(nullptr, QString(), QStringLiteral(
                    "SELECT 1 FROM NORIX_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID_ENTIDADE "
                    "AND TIPO_MAIL = :TIPO_EMAIL AND LOWER(EMAIL) = LOWER(:EMAIL)")));
                existe->ParamByName(QStringLiteral("ID_ENTIDADE"))->SetValue(n.chave.toDouble());
                existe->ParamByName(QStringLiteral("TIPO_EMAIL"))->SetValue(tipo);
                existe->ParamByName(QStringLiteral("EMAIL"))->SetValue(email);
                existe->Open();
                if (!existe->IsEmpty())
                    continue;
                // The block commits by itself, so a registered address stays even if notificar
                // later fails and undoes its own rows. This is also why it runs before that
                // transaction starts: a commit inside it would make half-finished work permanent.
                core::Owned<db::TQuery> insere(CriaQuery(nullptr, QString(), QStringLiteral(
                    R"(BEGIN
  INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)
  VALUES (NORIX_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID_ENTIDADE, :TIPO_MAIL, :EMAIL);
  COMMIT;
END;)")));
                insere->ParamByName(QStringLiteral("ID_ENTIDADE"))->SetValue(n.chave.toDouble());
                insere->ParamByName(QStringLiteral("TIPO_MAIL"))->SetValue(tipo);
                // Stored in lower case; the lookup above compares in lower case on both sides, so
                // a different spelling of case adds no second row.
                insere->ParamByName(QStringLiteral("EMAIL"))->SetValue(email.toLower());
                insere->ExecSQL();
            } catch (const std::exception&) {
                // Registering a new address never blocks the sending.
            }
        }
    }
}

// Replaces each placeholder wherever it occurs, ignoring case, in the order the tags were added. A
// value that itself contains a later tag's placeholder is therefore expanded too. Without an
// entity the text comes back unchanged.
QString TF_Notify::SubstituiVariavelMensagem(const TEntidade* entidade, const QString& mensagemOriginal)
{
    QString texto = mensagemOriginal;
    if (!entidade)
        return texto;
    for (const auto& tag : entidade->ListaTags)
        texto.replace(Texto(tag->variavel), Texto(tag->valor), Qt::CaseInsensitive);
    return texto;
}

bool TF_Notify::notificar(const std::vector<TNotificacoes>& lista)
{
    // An empty list counts as failure, so the caller does not announce success for nothing.
    if (lista.empty())
        return false;
    // Names the step under way for the error message. It is declared outside the try so the
    // handler can read it, and set back at each notification because the previous one may have
    // left it at the attachment step.
    QString etapa = QStringLiteral("Erro ao gerar Notificação. Erro: ");
    try {
        db::Transaction transacao(*db::TDatabase::FindDatabase(QStringLiteral("Data_Base")));
        for (const TNotificacoes& n : lista) {
            etapa = QStringLiteral("Erro ao gerar Notificação. Erro: ");
            // The number is taken before the insert because the attachment rows need it to refer
            // to their notification.
            const double id = U_NORIX::ProximaSequencia(QStringLiteral("NORIX.SQ_NOTIFICACAO"));
            std::vector<const TAnexo*> anexos;
            // With no entity this is 0, so only the attachments meant for everyone pass the filter
            // below. For entity 7, an attachment marked 0 or 7 goes along and one marked 9 does
            // not.
            const double entidade = n.Entidade ? n.Entidade->idEntidade.toDouble() : 0;
            for (const TAnexo* a : n.ListaAnexos)
                if (a->idEntidade.toDouble() == 0 || a->idEntidade.toDouble() == entidade)
                    anexos.push_back(a);
            // The tag listing the attachments is filled for this notification only.
            TEntidade tags;
            if (n.Entidade)
                for (const auto& t : n.Entidade->ListaTags) {
                    QVariant valor = t->valor;
                    if (t->variavel.toString() == QLatin1String("<LISTA_ANEXO>")) {
                        QStringList nomes;
                        for (const TAnexo* a : anexos)
                            nomes << Texto(a->nomeArquivo);
                        valor = nomes.join(QStringLiteral("; "));
                    }
                    tags.adicionarTag(t->variavel, valor);
                }
            core::Owned<db::TQuery> insere(CriaQuery(nullptr, QString(), QStringLiteral(
                "INSERT INTO NORIX.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, "
                "TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
                "VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, SYSDATE, TRIM(USER), :TIPO, :REMETENTE, "
                ":DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA)")));
            insere->ParamByName(QStringLiteral("ID_NOTIFICACAO"))->SetValue(id);
            insere->ParamByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))->SetValue(n.idProcesso.toDouble());
            insere->ParamByName(QStringLiteral("TIPO"))->SetValue(QStringLiteral("E"));
            insere->ParamByName(QStringLiteral("REMETENTE"))->SetValue(Texto(n.remetente));
            insere->ParamByName(QStringLiteral("DESTINATARIO"))->SetValue(Texto(n.destinatario));
            // Tags are replaced in the subject as well as in the message, at the moment of
            // writing, so the list passed in keeps its original text.
            insere->ParamByName(QStringLiteral("ASSUNTO"))->SetValue(SubstituiVariavelMensagem(&tags, Texto(n.assunto)));
            insere->ParamByName(QStringLiteral("MENSAGEM"))->SetValue(SubstituiVariavelMensagem(&tags, Texto(n.mensagem)));
            insere->ParamByName(QStringLiteral("TABELA"))->SetValue(Texto(n.tabela));
            insere->ParamByName(QStringLiteral("CHAVE"))->SetValue(ChaveTexto(n.chave));
            insere->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(n.codigoEmpresa.toDouble());
            insere->ExecSQL();
            etapa = QStringLiteral("Erro ao gerar Anexo Notificação. Erro: ");
            for (const TAnexo* a : anexos) {
                // The file is read now and not when it was attached. If it was moved or locked
                // since then, the exception undoes the whole round, including notifications
                // already inserted.
                QFile arquivo(Texto(a->caminhoArquivo));
                if (!arquivo.open(QIODevice::ReadOnly))
                    throw core::Exception(QStringLiteral("Não foi possível ler o arquivo %1").arg(Texto(a->caminhoArquivo)));
                core::Owned<db::TQuery> anexo(CriaQuery(nullptr, QString(), QStringLiteral(
                    R"(INSERT INTO NORIX.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)
VALUES (NORIX.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO))")));
                anexo->ParamByName(QStringLiteral("ID_NOTIFICACAO"))->SetValue(id);
                anexo->ParamByName(QStringLiteral("ANEXO"))->SetAsBlob(arquivo.readAll());
                anexo->ParamByName(QStringLiteral("NOME_ARQUIVO"))->SetValue(Texto(a->nomeArquivo));
                anexo->ExecSQL();
            }
        }
        // Reached only after every notification and attachment was inserted; leaving the block
        // earlier by an exception skips it.
        transacao.Commit();
    } catch (const std::exception& e) {
        // Nothing of this notification round stays queued (the scope undid it): the user sends
        // again after fixing it.
        auto* nossa = dynamic_cast<const core::Exception*>(&e);
        ui::MessageDlg(etapa + (nossa ? nossa->message() : QString::fromUtf8(e.what())), ui::mtError, {ui::mbOK});
        return false;
    }
    return true;
}

// The order matters: the pending edit is posted before the rows are read, validation comes before
// anything is written, and addresses are registered before the notifications are queued. A refusal
// at any step leaves the window open with the user's data.
void TF_Notify::btnEnviarClick(core::TObject* Sender)
{
    if (ui::MessageDlg(QStringLiteral("Deseja Enviar as Notificações?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    try {
        if (qryDestinatario->State() == db::dsEdit || qryDestinatario->State() == db::dsInsert)
            qryDestinatario->Post();
        if (!ExisteDestinatarioSelecionado()) {
            ui::MessageDlg(QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."),
                           ui::mtWarning, {ui::mbOK});
            return;
        }
        const std::vector<TNotificacoes> lista = alimentarListaNotificacoes();
        if (!validarListaDeEmail(lista))
            return;
        GravaEmailsEntidade(lista);
        // Success is told only when every row reached the queue.
        if (!notificar(lista))
            return;
        ui::MessageDlg(QStringLiteral("Notificações Geradas com Sucesso!"), ui::mtWarning, {ui::mbOK});
        B_Sair->Click();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        auto* nossa = dynamic_cast<const core::Exception*>(&e);
        ui::MessageDlg(QStringLiteral("Erro: ") + (nossa ? nossa->message() : QString::fromUtf8(e.what())), ui::mtWarning,
                       {ui::mbOK});
    }
}

// Gives -1 for a path that is missing or is not a file, which keeps it apart from an empty file of
// 0 bytes.
qint64 TF_Notify::TamanhoArquivoBytes(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    return info.isFile() ? info.size() : -1;
}

// Picks the unit by size and shows up to two decimals: 1536 bytes is 1.5 in Kb. The limits are
// strict, so a value exactly on one stays in the smaller unit: 1024 is shown in bytes, and 1048576
// as 1024 in Kb.
QString TF_Notify::FormataTamanho(qint64 bytes)
{
    const double b = double(bytes);
    if (bytes > 1073741824)
        return core::FormatFloat(QStringLiteral("#.## Gb"), b / 1073741824.0);
    if (bytes > 1048576)
        return core::FormatFloat(QStringLiteral("#.## Mb"), b / 1048576.0);
    if (bytes <= 1024)
        return core::FormatFloat(QStringLiteral("#.## bytes"), b);
    return core::FormatFloat(QStringLiteral("#.## Kb"), b / 1024.0);
}

QString TF_Notify::getTamanhoArquivoFormatado(const QString& caminho)
{
    return FormataTamanho(TamanhoArquivoBytes(caminho));
}
