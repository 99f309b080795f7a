// The e-mail notification composer: recipients from the entities' addresses, tags replaced, the
// queue rows and attachments read back from the database, the address checks, one transaction.
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "framework/U_Notify.h"
#include "framework/U_PesquisaGlobal2.h"
#include "tests/framework/bases_fixture.h"

using namespace basestest;

namespace {

class Notify : public BasesTest {
protected:
    void SetUp() override
    {
        BasesTest::SetUp();
        exec("INSERT INTO NORIX.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT) "
             "VALUES (1, 'Financeiro', 'cobranca@norix.com.br')");
        // The id and the code differ on purpose of comparison: 10 against 110. The recipient list
        // shows the code while the warnings and the CHAVE column carry the id, so a mix-up of the
        // two would show.
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (10, 110, 'ACME LTDA')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (20, 220, 'BETA SA')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (30, 330, 'SEM EMAIL')");
        // Entity 10 has two FI addresses and one of type CO. Just the FI pair may be offered at
        // first, joined by a semicolon; the CO one serves the address search. Entity 30 gets no
        // address at all.
        email(101, 10, "FI", "fin@acme.com.br");
        email(102, 10, "FI", "contas@acme.com.br");
        email(103, 10, "CO", "vendas@acme.com.br");
        email(104, 20, "FI", "financeiro@beta.com");
        // Commits the starting data, so a rollback during a test cannot take it away together with
        // the queue rows.
        session().commit();
        // Id 99 has no row in ENTIDADE, which makes it the unknown entity that must yield no
        // recipient. The explicit std::pair in the first element lets the compiler deduce the type
        // of the whole list.
        for (auto [id, cnpj] : {std::pair{10, "11.111.111/0001-11"}, {20, "22.222.222/0001-22"}, {30, ""}, {99, ""}}) {
            auto e = std::make_unique<TEntidade>();
            e->idEntidade = id;
            e->adicionarTag("<CNPJ>", cnpj);
            // Left empty here: the expected message shows the attachment's file name in this tag's
            // place, so the value comes from the attachments when the notification is built.
            e->adicionarTag("<LISTA_ANEXO>", "");
            entidades.push_back(std::move(e));
        }
        anexo = pasta.filePath("boleto 1.pdf");
        QFile f(anexo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the content holds a zero byte, at which a plain C string
        // would end. The count is 17 bytes before it, the zero itself and 7 after it, 25 in total.
        f.write(QByteArray("%PDF-1.4 conteudo\0binario", 25));
        f.close();
    }
    void email(int id, int entidade, const char* tipo, const char* endereco)
    {
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (:1, :2, :3, :4)",
             {id, entidade, tipo, endereco});
    }
    // Builds a new composer for all four entities and returns a reference that is valid until the
    // next call or TearDown. The fixture keeps ownership of the entities; the composer is handed
    // plain pointers to them.
    TF_Notify& abre(bool anexos = true)
    {
        notify.reset(core::Create<TF_Notify>(nullptr));
        std::vector<const TEntidade*> lista;
        for (const auto& e : entidades)
            lista.push_back(e.get());
        // The table name given here is later expected in the TABELA column of the queue rows, next
        // to the entity's id in CHAVE.
        notify->gerenciarNotificacoes(1, "NORIX_VEN.ENTIDADE", lista, 1, anexos);
        return *notify;
    }
    // Walks the data set to its end and leaves the cursor there, so a test that edits afterwards
    // must position it again with First. A recipient without an address shows as its code and a
    // trailing blank, as in "330 ".
    QStringList recipients()
    {
        QStringList out;
        db::TQuery* q = notify->qryDestinatario;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("CODIGO_CLIENTE")->AsString() + " " + q->FieldByName("EMAIL")->AsString();
        return out;
    }
    void TearDown() override
    {
        // The composer goes first, while the entities it was given and the database set up by the
        // base fixture still exist.
        notify.reset();
        BasesTest::TearDown();
    }
    std::vector<std::unique_ptr<TEntidade>> entidades;
    core::Owned<TF_Notify> notify;
    QTemporaryDir pasta;
    QString anexo;
};

} // namespace

TEST_F(Notify, QueuesOneRowPerCheckedRecipientWithTagsAndAttachments)
{
    auto& n = abre();
    // One row per entity found, with the process's type of addresses; an unknown id gives none.
    EXPECT_EQ(recipients(), (QStringList{"110 fin@acme.com.br;contas@acme.com.br", "220 financeiro@beta.com", "330 "}));
    EXPECT_EQ(n.cmbRemetente->Text(), "cobranca@norix.com.br");
    TAnexo a;
    a.nomeArquivo = "boleto 1.pdf";
    a.caminhoArquivo = anexo;
    a.tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(anexo);
    EXPECT_TRUE(n.adicionarAnexo(a, 0));
    user.expectMessage("ATENÇÃO: O Arquivo \" boleto 1.pdf\" já foi anexado. Por favor verifique.").withType(ui::mtWarning);
    // The same file a second time is refused with a warning, and the count of 1 in the list view
    // below confirms that no second entry was added.
    EXPECT_FALSE(n.adicionarAnexo(a, 0));

    user.onModal("TF_Notify", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Notify&>(f);
        EXPECT_EQ(d.lvAnexos->Items()->Count(), 1);
        // Each queue row must get its own entity's value for this tag: 11.111.111/0001-11 for
        // entity 10 and 22.222.222/0001-22 for entity 20.
        gui::typeAndLeave(*d.edtAssunto, "Boletos <CNPJ>");
        d.meMensagens->SetText("Segue(m): <lista_anexo>.");
        // The third recipient has no address: it is unchecked before sending.
        ui::TcxGridTableView* visao = d.grdDestinatarioDBTableView1;
        QAbstractItemView* tabela = visao->View();
        // Row 2, counted from zero, is entity 30, and the column number comes from the grid's
        // selection column, so a reordering of the columns does not break the lookup.
        const QRect celula = tabela->visualRect(tabela->model()->index(2, d.grdDestinatarioDBTVSelecionado->Index()));
        QMouseEvent press(QEvent::MouseButtonPress, celula.center(), tabela->viewport()->mapToGlobal(celula.center()),
                          Qt::LeftButton, Qt::LeftButton, {});
        // The event goes to the viewport because that is the widget on which a Qt item view
        // receives its mouse events. It exercises the click on the check box itself, where the
        // other tests change SELECIONADO in the data set.
        QCoreApplication::sendEvent(tabela->viewport(), &press);
        gui::savePicture(d, QDir::tempPath() + "/notificacao.png");
        user.expectMessage("Deseja Enviar as Notificações?").answer(ui::mrYes);
        user.expectMessage("Notificações Geradas com Sucesso!");
        gui::click(*d.btnEnviar);
        return ui::mrNone;
    });
    n.ShowModal();

    const auto filas = rows("SELECT ID_PROCESSO_NOTIFICACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, "
                            "TABELA, CHAVE, CODIGO_EMPRESA FROM NORIX.NOTIFICACAO ORDER BY ID_NOTIFICACAO");
    // Two rows from four entities: 30 was unchecked and 99 was never found. An ASSERT, since the
    // rows are indexed right below and a shorter list would be read out of bounds.
    ASSERT_EQ(filas.size(), 2);
    // The lower-case tag in the message text was replaced although the entity registered it in
    // upper case. Both addresses share one row, and ENVIADO is 0 in a freshly queued one.
    EXPECT_EQ(filas[0], (QVariantList{1, "E", "cobranca@norix.com.br", "fin@acme.com.br;contas@acme.com.br",
                                      "Boletos 11.111.111/0001-11", "Segue(m): boleto 1.pdf.", 0, "NORIX_VEN.ENTIDADE", "10", 1}));
    EXPECT_EQ(filas[1][4], "Boletos 22.222.222/0001-22");
    const auto anexos = rows("SELECT A.ID_NOTIFICACAO, A.NOME_ARQUIVO, A.ANEXO FROM NORIX.NOTIFICACAO_ANEXO A "
                             "ORDER BY A.ID_NOTIFICACAO_ANEXO");
    // One attachment and two recipients give two rows, as the file is stored once for each
    // notification.
    ASSERT_EQ(anexos.size(), 2);
    EXPECT_EQ(anexos[0][1], "boleto 1.pdf");
    // Compares all 25 bytes, so content cut off at the embedded zero would be noticed.
    EXPECT_EQ(anexos[0][2].toByteArray(), QByteArray("%PDF-1.4 conteudo\0binario", 25));
}

TEST_F(Notify, RefusesBadAddressesAndQueuesNothing)
{
    struct Caso { const char* endereco; bool valido; };
    // The refused samples vary one thing at a time: a second at sign, dots at the edge of either
    // part, an accented letter, a domain without a dot, and a semicolon, which elsewhere separates
    // addresses.
    const std::vector<Caso> casos = {
        {"fin@acme.com.br", true}, {"a@b.com", false} /* 7 characters */, {"fi@n@acme.com", false},
        {".fin@acme.com", false}, {"fin.@acme.com", false}, {"fin@.acme.com", false}, {"joão@acme.com", false},
        {"fin@acmecombr", false}, {"fin@acme.com.", false}, {"fin;x@acme.com", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TF_Notify::EmailValido(QString::fromUtf8(c.endereco)), c.valido) << c.endereco;

    auto& n = abre(false);
    n.edtAssunto->SetText("Aviso");
    n.meMensagens->SetText("Texto");
    n.qryDestinatario->First();
    n.qryDestinatario->Edit();
    // One good and one bad address in the same field: the list has to be split and each part
    // checked, and the bad part must hold back the whole round.
    n.qryDestinatario->FieldByName("EMAIL")->SetValue("fin@acme.com.br; fi@n@acme.com");
    n.qryDestinatario->Post();
    user.onModal("TF_Notify", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Notify&>(f);
        user.expectMessage("Deseja Enviar as Notificações?").answer(ui::mrYes);
        user.expectMessage("Email Inválido para a Entidade: 10 - ACME LTDA!").withType(ui::mtWarning);
        gui::click(*d.btnEnviar);
        // Nothing checked: the no-recipient warning, and the window stays.
        gui::click(*d.b_DesmarcarTodos);
        user.expectMessage("Deseja Enviar as Notificações?").answer(ui::mrYes);
        user.expectMessage("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.");
        gui::click(*d.btnEnviar);
        // The entity without an address, alone: the e-mail-required warning.
        gui::click(*d.b_InverterSelecao);
        d.qryDestinatario->First();
        // Clearing and then inverting leaves all three recipients checked; the loop unchecks the
        // first two, so entity 30 is the only one left and its missing address is what the warning
        // reports.
        for (int i = 0; i < 2; ++i, d.qryDestinatario->Next()) {
            d.qryDestinatario->Edit();
            d.qryDestinatario->FieldByName("SELECIONADO")->SetValue(0);
            d.qryDestinatario->Post();
        }
        user.expectMessage("Deseja Enviar as Notificações?").answer(ui::mrYes);
        user.expectMessage("É Necessário informar o Email para a Entidade: 30 - SEM EMAIL!");
        gui::click(*d.btnEnviar);
        // All three attempts must have left the window open, so the callback has to close it with
        // a result of its own.
        return ui::mrCancel;
    });
    n.ShowModal();
    // Covers the first attempt as well, where entity 20 had a valid address: one bad recipient
    // keeps the others out of the queue too.
    EXPECT_TRUE(rows("SELECT ID_NOTIFICACAO FROM NORIX.NOTIFICACAO").isEmpty());
}

TEST_F(Notify, AFailedAttachmentQueuesNothingOfTheRound)
{
    auto& n = abre();
    TAnexo a;
    a.nomeArquivo = "sumiu.pdf";
    // No file is ever created at this path, so the failure arises when the attachment has to be
    // read for the queue.
    a.caminhoArquivo = pasta.filePath("sumiu.pdf");
    n.adicionarAnexo(a, 0);
    n.edtAssunto->SetText("Aviso");
    n.meMensagens->SetText("Texto");
    const auto lista = n.alimentarListaNotificacoes();
    // One entry for each recipient found, including entity 30 without an address. Only the first
    // two are passed on below, so the attachment is the remaining cause of failure.
    ASSERT_EQ(lista.size(), 3u);
    user.expectMessageContaining("Erro ao gerar Anexo Notificação. Erro: ").withType(ui::mtError);
    EXPECT_FALSE(n.notificar({lista[0], lista[1]}));
    EXPECT_TRUE(rows("SELECT ID_NOTIFICACAO FROM NORIX.NOTIFICACAO").isEmpty());
    // An empty list counts as failure and is expected to raise no message.
    EXPECT_FALSE(n.notificar({}));
}

TEST_F(Notify, NewAddressesAreRegisteredForTheEntityInLowerCase)
{
    auto& n = abre(false);
    n.edtAssunto->SetText("Aviso");
    n.meMensagens->SetText("Texto");
    n.qryDestinatario->First();
    n.qryDestinatario->Edit();
    n.qryDestinatario->FieldByName("EMAIL")->SetValue("FIN@acme.com.br;Novo@Acme.com.br");
    n.qryDestinatario->Post();
    // Moves on to the third recipient, which has no address and would otherwise stop the sending
    // with a warning.
    n.qryDestinatario->Next();
    n.qryDestinatario->Next();
    n.qryDestinatario->Edit();
    n.qryDestinatario->FieldByName("SELECIONADO")->SetValue(0);
    n.qryDestinatario->Post();
    user.onModal("TF_Notify", [&](ui::TForm& f) {
        user.expectMessage("Deseja Enviar as Notificações?").answer(ui::mrYes);
        user.expectMessage("Notificações Geradas com Sucesso!");
        gui::click(*static_cast<TF_Notify&>(f).btnEnviar);
        return ui::mrNone;
    });
    n.ShowModal();
    EXPECT_EQ(rows("SELECT EMAIL, TIPO_MAIL FROM NORIX_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 10 ORDER BY EMAIL"),
              (QList<QVariantList>{{"contas@acme.com.br", "FI"}, {"fin@acme.com.br", "FI"}, {"novo@acme.com.br", "FI"},
                                   {"vendas@acme.com.br", "CO"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.NOTIFICACAO")[0][0].toInt(), 2);
}

TEST_F(Notify, TheAddressSearchOffersTheEntitysOtherAddressesAndAddsTheChosenOne)
{
    // Adds a third type to entity 10, so the search has two addresses to offer and their order and
    // type names can be checked.
    email(105, 10, "PE", "socio@acme.com.br");
    auto& n = abre(false);
    n.edtAssunto->SetText("Aviso");
    n.meMensagens->SetText("Texto");
    QStringList oferecidos;
    user.onModal("TF_Notify", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Notify&>(f);
        // Has to be registered before the button is clicked, since the click does not return until
        // the nested search window has closed.
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            gui::pressKey(*F_PesquisaGlobal2->Word_Search, ui::VK_RETURN);   // every address offered
            db::TQuery* q = F_PesquisaGlobal2->Query;
            for (q->First(); !q->Eof(); q->Next())
                oferecidos << q->Fields(0)->AsString() + " " + q->Fields(1)->AsString();
            q->First();
            gui::pressKey(*F_PesquisaGlobal2->DBGrid1, ui::VK_RETURN);
            return ui::mrNone;
        });
        gui::click(*d.btnEmailDestinatario);
        gui::click(*d.b_DesmarcarTodos);
        // With everything unchecked, the first recipient alone is checked again, so exactly one
        // queue row is expected at the end.
        d.qryDestinatario->First();
        d.qryDestinatario->Edit();
        d.qryDestinatario->FieldByName("SELECIONADO")->SetValue(1);
        d.qryDestinatario->Post();
        user.expectMessage("Deseja Enviar as Notificações?").answer(ui::mrYes);
        user.expectMessage("Notificações Geradas com Sucesso!");
        gui::click(*d.btnEnviar);
        return ui::mrNone;
    });
    n.ShowModal();
    user.verify();
    // Only the addresses of other types than the process's (FI), with their type names.
    EXPECT_EQ(oferecidos, (QStringList{"vendas@acme.com.br Comercial", "socio@acme.com.br Pessoal"}));
    // The chosen address is appended after the two that were already there, with a semicolon
    // between them, and replaces neither.
    EXPECT_EQ(rows("SELECT DESTINATARIO FROM NORIX.NOTIFICACAO"),
              (QList<QVariantList>{{"fin@acme.com.br;contas@acme.com.br;vendas@acme.com.br"}}));
}
