// A working day on the host's demo database, walked through the windows norix-host opens, one
// after the other as a user opens them: a new invoice from "Novo" with its titles, closed; its
// NF-e sent and its DANFE; its title's boleto; the title settled by cheque, that settlement
// cancelled and the title settled in cash; a payable title paid by a typed boleto; a load's freight
// bill and its MDF-e. Each step starts from what the one before left in the database, and reads back
// what it stored and what reached the local peers that play the outside services.
#include "core/TDateTime.h"
#include "edoc/U_eDoc.h"
#include "framework/U_Erro.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/GerenciadorMDFe.h"
#include "host/NotasAvulsas.h"
#include "host/NotasFaturadas.h"
#include "host/PluginHost.h"
#include "host/TitulosPagar.h"
#include "host/TitulosReceber.h"
#include "freight/U_Fretes_CTRC.h"
#include "freight/U_GerarFrete.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/load/U_nota_faturada.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"
#include "receivables/U_Recebimento_Titulo_Cheque.h"
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"
#include "platform/data/Connection.h"
#include "server/Session.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/MatrixQueue.h"
#include "tests/support/Pdf.h"
#include "tests/support/net/ManagerPeer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

namespace {

using Rows = QList<QVariantList>;
using Janela = std::function<int(const std::shared_ptr<db::Connection>&, const host::HostOptions&, QTextStream&, QTextStream&)>;

class DiaDeTrabalho : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        opcoes.database = pasta.filePath(QStringLiteral("demo.db"));
        session = host::openDemoDatabase(opcoes.database);
        papel = host::lendDemoRolePassword(*session);
        conexao = db::embeddedConnection(*session);
        manager = host::startDemoManager(*session);
        // The library's error window: whatever reaches it is a fault of the road.
        user.onModal("TF_Erro", [](ui::TForm& f) {
            ADD_FAILURE() << "error window: " << static_cast<TF_Erro&>(f).Memo1->Lines()->Text().toStdString();
            return ui::mrOk;
        });
    }
    void TearDown() override
    {
        core::shiftClockForTesting(0);
        manager.reset();
        conexao.reset();
        papel.reset();
        session.reset();
        gui::GuiTest::TearDown();
    }

    // One of the host's windows run as norix-host runs it (the library's frame, DBSync, its error
    // window); `usuario` acts while the window of class `classe` is shown, and leaves it.
    void abre(const QString& classe, const Janela& janela, const std::function<void(ui::TForm&)>& usuario)
    {
        bool aberta = false;
        user.onModal(classe, [&](ui::TForm& f) {
            aberta = true;
            usuario(f);
            return ui::mrCancel;
        });
        QString saida, erros;
        QTextStream out(&saida), err(&erros);
        EXPECT_EQ(janela(conexao, opcoes, out, err), 0) << erros.toStdString();
        EXPECT_TRUE(aberta) << classe.toStdString();
        user.verify();
    }
    // A modal window the next action opens; `usuario` acts in it and should close it.
    template <class F> void quando(const QString& classe, const std::function<void(F&)>& usuario)
    {
        user.onModal(classe, [usuario](ui::TForm& f) {
            usuario(static_cast<F&>(f));
            return ui::mrCancel;
        });
    }
    // F3 in `campo` opens its search, where the row whose `coluna` holds `valor` is chosen.
    void pesquisa(ui::TWinControl& campo, const QString& busca, const QString& coluna, const QVariant& valor)
    {
        user.onModal(busca, [&](ui::TForm& f) {
            db::TQuery* q = busca == u"TF_PesquisaGlobal" ? F_PesquisaGlobal->Query : F_PesquisaGlobal2->Query;
            EXPECT_TRUE(q->Locate(coluna, valor)) << coluna.toStdString() << " " << valor.toString().toStdString();
            return ui::mrOk;
        });
        gui::focus(campo);
        gui::pressKey(campo, ui::VK_F3);
    }
    Rows rows(const QString& sql, const QVariantList& binds = {}) { return support::rowsOf(*session, sql, binds); }

    // The first business day from `dia` on for the company: neither a Saturday, a Sunday nor one
    // of its holidays or those of every company.
    QDate diaUtil(QDate dia, const QVariant& empresa)
    {
        while (dia.dayOfWeek() >= Qt::Saturday
               || !rows("SELECT 1 FROM NORIX_FIN.FERIADO WHERE TRUNC(DATA) = TO_DATE(:1, 'YYYY-MM-DD') "
                        "AND (CODIGO_EMPRESA IS NULL OR CODIGO_EMPRESA = :2)",
                        {dia.toString(Qt::ISODate), empresa})
                       .isEmpty())
            dia = dia.addDays(1);
        return dia;
    }
    // The invoice's titles, by number: key, number, value, the days of its term, and whether its
    // due date is the first business day from the term's end.
    Rows titulosDaNota(const QVariant& nota)
    {
        Rows titulos = rows("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.VALOR, "
                            "T.DATA_VENCIMENTO_ORIGINAL - T.DATA_EMISSAO, TO_CHAR(T.DATA_VENCIMENTO_ORIGINAL, 'YYYY-MM-DD'), "
                            "TO_CHAR(T.DATA_VENCIMENTO, 'YYYY-MM-DD'), T.CODIGO_EMPRESA_LOCAL "
                            "FROM NORIX_FIN.TITULO_RECEBER T JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R "
                            "ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER WHERE R.SEQUENCIAL_NOTA_SAIDA = :1 "
                            "ORDER BY T.NUMERO_TITULO",
                            {nota});
        for (QVariantList& t : titulos) {
            const QDate termo = QDate::fromString(t[4].toString(), Qt::ISODate);
            const QDate vencimento = QDate::fromString(t[5].toString(), Qt::ISODate);
            EXPECT_EQ(vencimento.toString(Qt::ISODate), diaUtil(termo, t[6]).toString(Qt::ISODate)) << t[1].toString().toStdString();
            t = t.mid(0, 4);
        }
        return titulos;
    }
    // What the NF-e send stored as the title's boleto, and what printing it again from "Títulos a
    // Receber" stores: one nosso número and one typed line, of the title's due date; the PDF's text
    // and barcode are that line.
    void segundaViaDoBoletoDoEnvio(const QVariant& titulo);

    // The day's steps, each on what the one before stored.
    QVariant notaNova();
    QString enviaNFe(const QVariant& nota);
    QString emiteBoleto(const QVariant& titulo);
    void liquida(const QVariant& titulo, const std::function<void()>& depoisDoCheque);
    QVariant tituloPagar(const QString& vencimento, const QString& codigo);
    void freteDoRomaneio(int romaneio);
    QString enviaMDFe(int romaneio, int manifesto);

    QTemporaryDir pasta;
    host::HostOptions opcoes;
    std::unique_ptr<server::Session> session;
    std::unique_ptr<host::DemoRolePassword> papel;
    std::shared_ptr<db::Connection> conexao;
    std::unique_ptr<support::ManagerPeer> manager;
};

// "Novo" on the invoice list: the category and the customer by F3, the payment condition ("30/60
// dias") and the collection species (Bradesco's boletos) typed, the carrier by F3; a line of
// 10 x 31,50 and one of 4,5 kg x 33,33 with a discount of 9,99 and its product's IPI; saved, its
// titles made as the window closes. Opened again, it shows them on its titles tab and is closed.
QVariant DiaDeTrabalho::notaNova()
{
    QVariant nota;
    abre(QStringLiteral("TF_Nota_Avulsa"), host::runInvoiceList, [&](ui::TForm& f) {
        auto& l = static_cast<TF_Nota_Avulsa&>(f);
        quando<TF_Nota_Avulsa_Detalhe>(QStringLiteral("TF_Nota_Avulsa_Detalhe"), [&](TF_Nota_Avulsa_Detalhe& d) {
            nota = d.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
            pesquisa(*d.DBEdit17, QStringLiteral("TF_PesquisaGlobal"), QStringLiteral("Número"), 50);
            pesquisa(*d.DBEdit1, QStringLiteral("TF_PesquisaGlobal2"), QStringLiteral("Código"), 100);
            gui::typeAndLeave(*d.DBEdit16, QStringLiteral("3060"));
            gui::typeAndLeave(*d.DBEdit20, QStringLiteral("40"));
            // The company pays the freight: the NF-e names the carrier.
            d.PageControl1->ClickTab(d.TabSheetTrans);
            pesquisa(*d.DBEdit11, QStringLiteral("TF_PesquisaGlobal"), QStringLiteral("Código"), 2);
            d.PageControl1->ClickTab(d.TabSheet2);
            const struct {
                const char *produto, *quantidade, *peso, *preco, *desconto;
            } linhas[] = {{"3001", "10", "", "31,5", ""}, {"3002", "", "4,5", "33,33", "9,99"}};
            for (const auto& linha : linhas) {
                SCOPED_TRACE(linha.produto);
                quando<TF_Nota_Avulsa_Detalhe_Item>(QStringLiteral("TF_Nota_Avulsa_Detalhe_Item"), [&](TF_Nota_Avulsa_Detalhe_Item& e) {
                    for (auto [campo, texto] : {std::pair{e.DBEdit9, linha.produto}, {e.DBEdit2, linha.quantidade},
                                                {e.DBEdit7, linha.peso}, {e.DBEdit3, linha.preco},
                                                {e.txtValorDesconto, linha.desconto}})
                        if (*texto)
                            gui::typeAndLeave(*campo, QString::fromUtf8(texto));
                    e.PageControlImpostos->ClickTab(e.TabSheet2);
                    gui::typeAndLeave(*e.DBEdit43, QStringLiteral("01"));
                    gui::click(*e.B_Grava);
                    EXPECT_TRUE(e.ModalEnded());
                });
                gui::click(*d.b_add_item);
            }
            // Saved with its condition and collection species, it has no title yet: made at the close.
            user.expectMessage(QStringLiteral("Não existe título gerado para esta nota! Deseja gerar um título neste momento?"))
                .answer(ui::mrYes);
            gui::click(*d.B_Grava);
            EXPECT_TRUE(d.ModalEnded());
        });
        gui::click(*l.B_Novo);
        ASSERT_FALSE(nota.isNull());
        ASSERT_TRUE(l.Q_Nota_Saida->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), nota));
        quando<TF_Nota_Avulsa_Detalhe>(QStringLiteral("TF_Nota_Avulsa_Detalhe"), [&](TF_Nota_Avulsa_Detalhe& d) {
            d.PageControl1->ClickTab(d.TabTitulos);
            EXPECT_EQ(d.Q_Titulo_Receber->RecordCount(), 2);
            gui::click(*d.b_conferir_nota);
            EXPECT_TRUE(d.ModalEnded());
        });
        gui::click(*l.B_Altera);
    });
    return nota;
}

// "eDoc" on the closed invoice: the manager sends its NF-e to the demo's document manager, which
// authorises it, and prints its titles' boletos; "Visualiza" fetches its DANFE from the manager.
// What the window's log showed.
QString DiaDeTrabalho::enviaNFe(const QVariant& nota)
{
    QString log;
    abre(QStringLiteral("TF_Nota_Avulsa"), host::runInvoiceList, [&](ui::TForm& f) {
        auto& l = static_cast<TF_Nota_Avulsa&>(f);
        ASSERT_TRUE(l.Q_Nota_Saida->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), nota));
        quando<TF_eDoc>(QStringLiteral("TF_eDoc"), [&](TF_eDoc& e) {
            EXPECT_TRUE(e.TabSheetNFe->TabVisible());
            // Authorised, its titles' boletos are drawn and go to the printer.
            user.expectPrintDocumentContaining(QStringLiteral("Merge.pdf"));
            gui::click(*e.btnEnvia);
            user.verify();
            user.expectOpenDocumentContaining(QStringLiteral("Danfe"));
            gui::click(*e.btnPreview);
            user.verify();
            log = e.RichProgresso->Lines()->Text();
        });
        gui::click(*l.b_eDoc);
    });
    return log;
}

// "Títulos a Receber": the title opened from the list, its boleto drawn again from its boleto tab
// and shown; the PDF file the desktop was handed.
QString DiaDeTrabalho::emiteBoleto(const QVariant& titulo)
{
    QString pdf;
    abre(QStringLiteral("TF_Titulo_Receber_Novo"), host::runReceivables, [&](ui::TForm& f) {
        auto& l = static_cast<TF_Titulo_Receber_Novo&>(f);
        gui::click(*l.B_Pesquisa);
        ASSERT_TRUE(l.Q_Titulo_Receber->Locate(QStringLiteral("CHAVE"), titulo));
        quando<TF_Titulo_Receber_Novo_Detalhe>(QStringLiteral("TF_Titulo_Receber_Novo_Detalhe"), [&](TF_Titulo_Receber_Novo_Detalhe& d) {
            d.PageControl1->ClickTab(d.TabBoleto);
            quando<TF_Titulo_Receber_Novo_Detalhe_Boleto>(QStringLiteral("TF_Titulo_Receber_Novo_Detalhe_Boleto"),
                                                          [&](TF_Titulo_Receber_Novo_Detalhe_Boleto& j) {
                j.mmJustificativa->Lines()->SetText(QStringLiteral("Segunda via pedida pelo cliente"));
                user.expectOpenDocumentContaining(QStringLiteral(".pdf"));
                gui::click(*j.B_Visualiza);
                user.verify();
                pdf = user.lastDocument(ui::TInteractionKind::OpenDocument);
                gui::click(*j.B_Sair);
            });
            gui::click(*d.btnNovoBoleto);
            gui::click(*d.B_Sair);
        });
        gui::click(*l.B_Altera);
    });
    return pdf;
}

// "Liquidação de Títulos": the title typed by its key and settled by a cheque of its value for 30
// days; `depoisDoCheque` reads what that stored; on the settled tab the cheque's settlement is
// cancelled, and the title, open again, is settled in cash.
void DiaDeTrabalho::liquida(const QVariant& titulo, const std::function<void()>& depoisDoCheque)
{
    abre(QStringLiteral("TF_Recebimento_Titulo"), host::runSettlement, [&](ui::TForm& f) {
        auto& j = static_cast<TF_Recebimento_Titulo&>(f);
        const auto adiciona = [&](int tipo) {
            gui::typeAndLeave(*j.Edit1, titulo.toString());
            ASSERT_TRUE(j.Q_Titulo_Aberto->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), titulo));
            gui::typeAndLeave(*j.Edit3, QString::number(tipo));
            ASSERT_TRUE(j.b_baixar->Enabled()) << tipo;
        };
        adiciona(35);
        quando<TF_Recebimento_Titulo_Cheque>(QStringLiteral("TF_Recebimento_Titulo_Cheque"), [&](TF_Recebimento_Titulo_Cheque& c) {
            EXPECT_EQ(c.Lb_TotalTitulos->Caption(), "234,50");
            quando<TF_Recebimento_Titulo_Cheque_Detalhe>(QStringLiteral("TF_Recebimento_Titulo_Cheque_Detalhe"),
                                                         [&](TF_Recebimento_Titulo_Cheque_Detalhe& d) {
                EXPECT_EQ(d.DBEdit_Valor->Text(), "234,50");
                gui::typeAndLeave(*d.DBEdit_Banco, QStringLiteral("237"));
                gui::typeAndLeave(*d.DBEdit_Agencia, QStringLiteral("1234"));
                gui::typeAndLeave(*d.DBEdit_Conta, QStringLiteral("98765"));
                gui::typeAndLeave(*d.DBEdit_Cheque, QStringLiteral("000731"));
                gui::typeAndLeave(*d.DBDate_VencimentoOriginal, core::DateToStr(core::TDateTime(core::Date().value + 30)));
                gui::click(*d.B_Grava);
            });
            gui::click(*c.b_adiciona);
            gui::click(*c.B_OK);
        });
        gui::click(*j.b_baixar);
        depoisDoCheque();

        // The settled tab on today's settlements.
        j.PageControl1->ClickTab(j.TabSheet2);
        const QString hoje = core::DateToStr(core::Date());
        gui::typeAndLeave(*j.AdrockDateTimeEdit1, hoje);
        gui::typeAndLeave(*j.AdrockDateTimeEdit2, hoje);
        gui::click(*j.SpeedButton1);
        ASSERT_TRUE(j.Q_Baixa->Locate(QStringLiteral("ESPECIE"), QStringLiteral("P R E")));
        user.expectMessage(QStringLiteral("Deseja Realmente Cancelar a Baixa ?")).answer(ui::mrYes);
        gui::click(*j.b_cancelar);
        user.verify();

        j.PageControl1->ClickTab(j.TabSheet1);
        adiciona(32);
        quando<TF_Recebimento_Titulo_Banco_Detalhe>(QStringLiteral("TF_Recebimento_Titulo_Banco_Detalhe"),
                                                    [&](TF_Recebimento_Titulo_Banco_Detalhe& d) {
            EXPECT_EQ(d.Lb_ValorAberto->Caption(), "234,50");
            gui::typeAndLeave(*d.DBMemo1, QStringLiteral("Pago no caixa"));
            gui::click(*d.B_Grava);
        });
        gui::click(*j.b_baixar);
    });
}

// "Títulos a Pagar", "Novo": the supplier's invoice typed (supplier, number, due date, value) and,
// on its modality page, a payment of a boleto of another bank whose barcode is typed and left with
// Tab; saved. The new title's key.
QVariant DiaDeTrabalho::tituloPagar(const QString& vencimento, const QString& codigo)
{
    QVariant chave;
    abre(QStringLiteral("TF_Titulo_Pagar"), host::runPayables, [&](ui::TForm& f) {
        auto& l = static_cast<TF_Titulo_Pagar&>(f);
        quando<TF_Titulo_Pagar_Detalhe>(QStringLiteral("TF_Titulo_Pagar_Detalhe"), [&](TF_Titulo_Pagar_Detalhe& d) {
            chave = d.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
            gui::typeAndLeave(*d.DBEdit2, QStringLiteral("501"));
            gui::typeAndLeave(*d.DBEdit1, QStringLiteral("NF-4410"));
            gui::typeAndLeave(*d.DBDateEdit3, vencimento);
            gui::typeAndLeave(*d.DBEdit7, QStringLiteral("1580"));
            d.PageControl1->ClickTab(d.TabSheet4);
            quando<TF_Titulo_Pagar_Detalhe_Modalidade>(QStringLiteral("TF_Titulo_Pagar_Detalhe_Modalidade"),
                                                       [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
                gui::typeAndLeave(*m.DBEdit2, QStringLiteral("1"));
                const int forma = m.dbFormaLancamento->Items()->IndexOf(QStringLiteral("Pagamento de Títulos de outros Bancos"));
                ASSERT_GE(forma, 0);
                m.dbFormaLancamento->PickFromList(forma);
                gui::typeAndLeave(gui::find<ui::TDBEdit>(m, QStringLiteral("dbtCodBancoFornBB")), QStringLiteral("237"));
                gui::typeAndLeave(gui::find<ui::TEdit>(m, QStringLiteral("edtCodBarBB")), codigo);
                gui::click(*m.B_Grava);
                EXPECT_TRUE(m.ModalEnded());
            });
            gui::click(*d.SpeedButton1);
            gui::click(*d.B_Grava);
            EXPECT_TRUE(d.ModalEnded());
        });
        gui::click(*l.B_Novo);
    });
    return chave;
}

// The load's invoices, as the load invoicing window shows them: every one selected, "Gerar CTRC"
// with the sender, freight price, cargo nature and carrier typed; the bill list it opens prints the
// bills made, ticked, to the matrix printer's queue.
void DiaDeTrabalho::freteDoRomaneio(int romaneio)
{
    const Janela janela = [romaneio](const std::shared_ptr<db::Connection>& c, const host::HostOptions& o, QTextStream& out,
                                     QTextStream& err) { return host::runLoadInvoiceList(c, o, romaneio, false, out, err); };
    abre(QStringLiteral("TF_Nota_Faturada"), janela, [&](ui::TForm& f) {
        auto& l = static_cast<TF_Nota_Faturada&>(f);
        gui::click(*l.b_Selecionar);
        ASSERT_EQ(l.b_Exportacao_Frete->Caption(), "Gerar CTRC");
        quando<TF_GerarFrete>(QStringLiteral("TF_GerarFrete"), [&](TF_GerarFrete& g) {
            EXPECT_EQ(g.Edit_PesoNotas->Text(), "830,000");
            gui::typeAndLeave(*g.Edit_Remetente, QStringLiteral("9611"));
            gui::typeAndLeave(*g.Edit_Preco, QStringLiteral("1"));
            gui::typeAndLeave(*g.Edit_Natureza, QStringLiteral("1"));
            gui::typeAndLeave(*g.Edit_Transportadora, QStringLiteral("9701"));
            quando<TF_Fretes_CTRC>(QStringLiteral("TF_Fretes_CTRC"), [&](TF_Fretes_CTRC& b) {
                b.DBGrid1->SelectedRows().Clear();
                for (b.Q_Fretes->First(); !b.Q_Fretes->Eof(); b.Q_Fretes->Next())
                    if (b.Q_Fretes->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsInteger() == romaneio)
                        b.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
                EXPECT_EQ(b.DBGrid1->SelectedRows().Count(), 2);
                gui::click(*b.B_Print);
                b.Close();
            });
            gui::click(*g.B_Gerar);
        });
        gui::click(*l.b_Exportacao_Frete);
    });
}

// The document manager on a load, as the load's window opens it: on its MDF-e tab the manifest
// `manifesto` alone ticked and sent. What the window's log showed.
QString DiaDeTrabalho::enviaMDFe(int romaneio, int manifesto)
{
    QString log;
    const Janela janela = [romaneio](const std::shared_ptr<db::Connection>& c, const host::HostOptions& o, QTextStream& out,
                                     QTextStream& err) { return host::runLoadManager(c, o, {romaneio}, out, err); };
    abre(QStringLiteral("TF_eDoc"), janela, [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        ASSERT_TRUE(e.TabSheetMDFe->TabVisible());
        e.PageControl1->ClickTab(e.TabSheetMDFe);
        gui::click(*e.b_DesmarcarTodos);
        ASSERT_TRUE(e.Q_MDFe->Locate(QStringLiteral("ID_MDFE"), manifesto));
        e.Q_MDFe->Edit();
        e.Q_MDFe->FieldByName(QStringLiteral("SEL"))->SetValue(1);
        e.Q_MDFe->Post();
        gui::click(*e.btnEnvia);
        log = e.RichProgresso->Lines()->Text();
    });
    return log;
}

// The due-date factor of a boleto: days since 07/10/1997, starting again at 1000 after 9999.
qint64 fatorDeVencimento(const QDate& vencimento)
{
    qint64 fator = QDate(1997, 10, 7).daysTo(vencimento);
    while (fator > 9999)
        fator -= 9000;
    return fator;
}

// A boleto of Bradesco as its bank prints it, for a value in cents due on a day: bank, currency,
// the general check digit (modulo 11, weights 2 to 9 from the right; 0, 10 and 11 give 1), the
// due-date factor and the value, then the free field.
QString boletoDoFornecedor(qint64 centavos, const QDate& vencimento, const QString& campoLivre)
{
    const QString semDigito = QStringLiteral("2379") + QString::number(fatorDeVencimento(vencimento)).rightJustified(4, u'0')
                              + QString::number(centavos).rightJustified(10, u'0') + campoLivre;
    int soma = 0;
    for (int i = semDigito.size() - 1, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1)
        soma += semDigito[i].digitValue() * peso;
    const int digito = 11 - soma % 11;
    return semDigito.left(4) + QString::number(digito == 0 || digito > 9 ? 1 : digito) + semDigito.mid(4);
}

// The barcode a typed line stands for: bank and currency, the check digit, the due factor and the
// value, then the free field the line splits over its first three fields.
QString codigoDaLinha(QString linha)
{
    linha.remove(QRegularExpression(QStringLiteral("\\D")));
    if (linha.size() != 47)
        return {};
    return linha.mid(0, 4) + linha.mid(32, 1) + linha.mid(33, 14) + linha.mid(4, 5) + linha.mid(10, 10) + linha.mid(21, 10);
}

void DiaDeTrabalho::segundaViaDoBoletoDoEnvio(const QVariant& titulo)
{
    const auto boletoDoTitulo = [&] {
        return rows("SELECT LINHA_DIGITAVEL_BOLETO, NUMERO_TITULO_BANCO, CODIGO_BANCO, (SELECT COUNT(*) FROM "
                    "NORIX_FIN.TITULO_RECEBER_BOLETO B WHERE B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), "
                    "TO_CHAR(DATA_VENCIMENTO, 'YYYY-MM-DD') FROM NORIX_FIN.TITULO_RECEBER T WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                    {titulo});
    };
    const Rows doEnvio = boletoDoTitulo();
    if (doEnvio.size() != 1) {
        ADD_FAILURE() << "title " << titulo.toString().toStdString();
        return;
    }
    EXPECT_EQ(doEnvio[0][3], 1);
    const QString pdf = emiteBoleto(titulo);
    EXPECT_FALSE(pdf.isEmpty());
    const Rows doTitulo = boletoDoTitulo();
    if (doTitulo.size() != 1 || pdf.isEmpty())
        return;
    // The send's boleto and this print of it: one number, one typed line, one due date.
    EXPECT_EQ(doTitulo[0], (QVariantList{doEnvio[0][0], doEnvio[0][1], 237, 2, doEnvio[0][4]}));
    const QString linha = doTitulo[0][0].toString();
    const QString codigo = codigoDaLinha(linha);
    EXPECT_EQ(codigo.size(), 44) << linha.toStdString();
    EXPECT_EQ(codigo.mid(5, 4).toLongLong(), fatorDeVencimento(QDate::fromString(doTitulo[0][4].toString(), Qt::ISODate)))
        << linha.toStdString();
    const QString textoBoleto = support::textoDoPdf(pdf).simplified();
    EXPECT_TRUE(textoBoleto.contains(linha)) << linha.toStdString() << "\n" << textoBoleto.toStdString();
    const QString lido = support::codigoLidoDoPdf(pdf, pasta.filePath(QStringLiteral("boleto")));
    EXPECT_EQ(lido, codigo);
    // Bradesco's free field: agency, wallet, then the 11 digits of the nosso número.
    EXPECT_EQ(lido.mid(19 + 6, 11).toLongLong(), doTitulo[0][1].toLongLong());
}

TEST_F(DiaDeTrabalho, TheMoneyRoadAcrossTheModules)
{
    // 1. The invoice: its lines, tax lines, totals and title as the windows stored them.
    const QVariant nota = notaNova();
    ASSERT_FALSE(nota.isNull());
    EXPECT_EQ(rows("SELECT CODIGO_PRODUTO, CODIGO_NATUREZA_OPERACAO, VALOR_TOTAL, DESCONTO_VALOR, ROUND(IPI_VALOR, 2), "
                   "ROUND(VALOR_ICMS_NFE, 2) FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = :1 "
                   "ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO",
                   {nota}),
              (Rows{{"3001", 5102, 315, 0, 0, 37.8}, {"3002", 5102, 140, 9.99, 14, 16.8}}));
    EXPECT_EQ(rows("SELECT CODIGO_TIPO_IMPOSTO, ROUND(BASE_CALCULO, 2), ROUND(IMPOSTO_DEBITADO, 2) FROM NORIX_FIS.TRIBUTACAO_SAIDA "
                   "WHERE SEQUENCIAL_NOTA_SAIDA = :1 ORDER BY CODIGO_TIPO_IMPOSTO",
                   {nota}),
              (Rows{{1, 455, 54.6}, {2, 140, 14}}));
    const Rows cabecalho = rows("SELECT NOTA_SAIDA, ESPECIE, SITUACAO, TOTAL_PRODUTOS, DESCONTO_VALOR, VALOR_IPI, VALOR_TOTAL, "
                                "ID_NOTA_FISCAL FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                                {nota});
    ASSERT_EQ(cabecalho.size(), 1);
    const QVariant numero = cabecalho[0][0], nfe = cabecalho[0][7];
    EXPECT_EQ(cabecalho[0].mid(1, 6), (QVariantList{"NFE", "G", 464.99, 9.99, 14, 469}));
    const Rows titulos = titulosDaNota(nota);
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_EQ(titulos[0].mid(1), (QVariantList{numero.toString() + "/1", 234.5, 30}));
    EXPECT_EQ(titulos[1].mid(1), (QVariantList{numero.toString() + "/2", 234.5, 60}));
    const QVariant titulo = titulos[0][0];
    ASSERT_FALSE(nfe.isNull());

    // 2. Its NF-e, made at the close, sent and authorised; what the manager received is the invoice.
    const QString log = enviaNFe(nota);
    const Rows nf = rows("SELECT SITUACAO, NUMERO_DOCUMENTO, VALOR_TOTAL, CHAVE_ACESSO FROM NORIX_NFE.NOTA_FISCAL "
                         "WHERE ID_NOTA_FISCAL = :1",
                         {nfe});
    ASSERT_EQ(nf.size(), 1);
    EXPECT_EQ(nf[0].mid(0, 3), (QVariantList{"A", numero, 469})) << log.toStdString();
    const QString chave = nf[0][3].toString();
    EXPECT_EQ(chave.size(), 44);
    ASSERT_EQ(manager->arquivosRecebidos().size(), 1);
    const QString enviado = manager->arquivosRecebidos().first();
    for (const QString& campo : {QStringLiteral("vNF_W16=469.00"), QStringLiteral("vIPI_W12=14.00"),
                                 QStringLiteral("vDesc_W10=9.99"), chave})
        EXPECT_TRUE(enviado.contains(campo)) << campo.toStdString();
    const QString danfe = support::textoDoPdf(user.lastDocument(ui::TInteractionKind::OpenDocument));
    EXPECT_TRUE(danfe.contains(chave)) << danfe.toStdString();

    // 3. The first title's boleto, drawn again from "Títulos a Receber": the one the send made.
    segundaViaDoBoletoDoEnvio(titulo);

    // 4. Settled by cheque, that settlement cancelled, settled in cash: the title owes nothing, once.
    const auto situacao = [&] {
        return rows("SELECT VALOR_RECEBIDO, CODIGO_TIPO_BAIXA, TRUNC(DATA_BAIXA) - TRUNC(SYSDATE), "
                    "NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(SEQUENCIAL_TITULO_RECEBER) FROM NORIX_FIN.TITULO_RECEBER "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                    {titulo});
    };
    liquida(titulo, [&] {
        EXPECT_EQ(rows("SELECT R.VALOR_LIQUIDO, R.CODIGO_TIPO_BAIXA, C.CODIGO_BANCO, C.NUMERO_CHEQUE, C.VALOR, C.CODIGO_CLIENTE, "
                       "C.VENCIMENTO - TRUNC(SYSDATE) FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE R "
                       "JOIN NORIX_FIN.LINK_RECEBIMENTO_CHEQUE L ON L.ID_RECEBIMENTO_TITULO_CHEQUE = R.ID_RECEBIMENTO_TITULO_CHEQUE "
                       "JOIN NORIX_FIN.CHEQUE_PRE C ON C.SEQUENCIAL_CHEQUE_PRE = L.SEQUENCIAL_CHEQUE_PRE "
                       "WHERE R.SEQUENCIAL_TITULO_RECEBER = :1",
                       {titulo}),
                  (Rows{{234.5, 35, 237, "000731", 234.5, 100, 30}}));
        EXPECT_EQ(situacao(), (Rows{{234.5, 35, 0, 0}}));
    });
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE SEQUENCIAL_TITULO_RECEBER = :1", {titulo}),
              (Rows{{0}}));
    EXPECT_EQ(rows("SELECT VALOR, USUARIO FROM NORIX_FIN.HISTORICO_CANCELAMENTO_LIQUIDA WHERE TIPO = 'R' AND ID_DOCUMENTO = :1",
                   {titulo}),
              (Rows{{234.5, "NORIX_DEMO"}}));
    EXPECT_EQ(rows("SELECT CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, OBSERVACAO FROM NORIX_FIN.RECEBIMENTO_FATURA "
                   "WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                   {titulo}),
              (Rows{{32, 234.5, 234.5, "Pago no caixa"}}));
    EXPECT_EQ(situacao(), (Rows{{234.5, 32, 0, 0}}));

    // 5. A supplier's boleto for its invoice, typed on the payable title: the modality keeps the
    // code, its amount and the due date it names, which is the title's.
    const QDate vencimento = core::Date().date().addDays(20);
    const QString codigo = boletoDoFornecedor(158000, vencimento, QStringLiteral("1234090000009876511223340"));
    const QVariant pagar = tituloPagar(vencimento.toString(QStringLiteral("dd/MM/yyyy")), codigo);
    ASSERT_FALSE(pagar.isNull());
    EXPECT_EQ(rows("SELECT NUMERO_TITULO, CODIGO_FORNECEDOR, VALOR, DATA_VENCIMENTO - TRUNC(SYSDATE) FROM NORIX_FIN.TITULO_PAGAR "
                   "WHERE SEQUENCIAL_TITULO_PAGAR = :1",
                   {pagar}),
              (Rows{{"NF-4410", 501, 1580, 20}}));
    EXPECT_EQ(rows("SELECT CODIGO_BANCO_MODALIDADE, CODIGO_BANCO_FORNECEDOR, CODIGO_BARRA_BOLETO, VALOR_DOCUMENTO, FATOR_VENCIMENTO, "
                   "CAMPO_LIVRE, VALOR FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = :1",
                   {pagar}),
              (Rows{{1, 237, codigo, 1580, codigo.mid(5, 4), "1234090000009876511223340", 1580}}));

    // 6. The meat packer's load: a bill for each of its open invoices, their weights at the price per
    // tonne, printed (each with its entry invoice of the freight); the printer got a page of each.
    opcoes.company = 2;
    support::RecordingMatrixQueue impressora;
    freteDoRomaneio(9701);
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_SAIDA, NUMERO_CTRC, SITUACAO, ID_ENTIDADE_REMETENTE, ID_ENTIDADE_DESTINATARIO, "
                   "PESO_FRETE, VALOR_TOTAL, TOTAL_FATURA, NVL2(SEQUENCIAL_NOTA_ENTRADA, 1, 0) FROM NORIX_PEC.FRETE_CTRC "
                   "WHERE SEQUENCIAL_ROMANEIO = 9701 ORDER BY NUMERO_CTRC"),
              (Rows{{7901, 102, "I", 9611, 9612, 250, 20, 1250, 1}, {7902, 103, "I", 9611, 9613, 580, 46.4, 3480.5, 1}}));
    ASSERT_EQ(impressora.jobs.size(), 1u);
    const QString impresso = QString::fromLatin1(impressora.jobs[0].escp);
    EXPECT_EQ(impresso.count(QStringLiteral("\f")), 2);
    for (const char* texto : {"000102", "000103", "Distribuidora Paulista de Carnes Ltda", "Acougue Joinvillense Ltda", "1250,00",
                              "3480,50"})
        EXPECT_TRUE(impresso.contains(QLatin1String(texto))) << texto;

    // The demo's load of NF-e (the meat packer's are paper invoices, which no MDF-e carries): its
    // first manifest sent from the manager on the load, and authorised.
    opcoes.company = 1;
    const QString logMDFe = enviaMDFe(9601, 801);
    EXPECT_EQ(rows("SELECT ID_MDFE, SITUACAO_MDFE, NVL2(NUMERO_PROTOCOLO, 1, 0) FROM NORIX_FIS.MDFE ORDER BY ID_MDFE"),
              (Rows{{801, "A", 1}, {802, "D", 0}, {803, "D", 0}}))
        << logMDFe.toStdString();
    ASSERT_EQ(manager->arquivosRecebidos().size(), 2);
    EXPECT_TRUE(manager->arquivosRecebidos().last().contains(
        rows("SELECT CHAVE_ACESSO FROM NORIX_FIS.MDFE WHERE ID_MDFE = 801").value(0).value(0).toString()));
}

// The invoice closed on a day whose first instalment's term ends on a Saturday: that title falls
// due on the next business day, and the boleto the NF-e send made and the one printed again from
// "Títulos a Receber" both name that day.
TEST_F(DiaDeTrabalho, ATitleWhoseTermEndsOnAWeekendHasOneDueDateOnEveryBoleto)
{
    int dias = 0;
    while (core::Date().date().addDays(dias + 30).dayOfWeek() != Qt::Saturday)
        ++dias;
    core::shiftClockForTesting(dias);
    const QVariant nota = notaNova();
    ASSERT_FALSE(nota.isNull());
    const Rows titulos = titulosDaNota(nota);
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_EQ(titulos[0][3], 30);
    const QVariant titulo = titulos[0][0];
    // Its term ends on the Saturday (the seventh day, counted from Sunday), its due date lies past
    // it (on the first business day, which titulosDaNota checked).
    EXPECT_EQ(rows("SELECT TO_CHAR(DATA_VENCIMENTO_ORIGINAL, 'D'), SIGN(DATA_VENCIMENTO - DATA_VENCIMENTO_ORIGINAL) "
                   "FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                   {titulo}),
              (Rows{{"7", 1}}));
    const QString log = enviaNFe(nota);
    EXPECT_EQ(rows("SELECT N.SITUACAO FROM NORIX_NFE.NOTA_FISCAL N JOIN NORIX_MAT.NOTA_SAIDA S "
                   "ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL WHERE S.SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{"A"}}))
        << log.toStdString();
    segundaViaDoBoletoDoEnvio(titulo);
}

} // namespace
