#include "host/AssistenteDevolucao.h"

#include "customer_returns/U_DevolucaoMercadoriaAssistente.h"
#include "framework/U_PesquisaGlobal2.h"
#include "host/PluginHost.h"
#include "host/WindowPicture.h"
#include "platform/data/Connection.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <exception>

namespace host {

int runGoodsReturnAssistant(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                            const GoodsReturnOptions& devolucao, QTextStream& out, QTextStream& err)
{
    if (devolucao.tipo < tdDevolucao || devolucao.tipo > tdDevolucaoAbatimentoOutraVenda) {
        err << "unknown kind of return: " << devolucao.tipo << " (0 to 8)\n";
        return 2;
    }
    prepareSession(*connection, options);
    auto pedido = connection->prepare(QStringLiteral(
        "SELECT P.CODIGO_EMPRESA, P.CODIGO_CLIENTE, "
        "       (SELECT MAX(N.SEQUENCIAL_NOTA_SAIDA) FROM NORIX_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), "
        "       (SELECT NVL(SUM(I.QUANTIDADE * I.VALOR_UNITARIO), 0) FROM NORIX_VEN.ITEM_PEDIDO I "
        "         WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), "
        // The client's own supplier record (its entity, else its tax number) takes a payable title.
        "       (SELECT MIN(F.CODIGO_FORNECEDOR) FROM NORIX_MAT.FORNECEDOR F, NORIX_FIN.CLIENTE C "
        "         WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
        "           AND (F.ID_ENTIDADE = C.ID_ENTIDADE OR F.CGC = C.CGC)) "
        "  FROM NORIX_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO"));
    pedido->bind(QStringLiteral("PEDIDO"), devolucao.pedido);
    pedido->execute();
    if (!pedido->next()) {
        err << "no order " << devolucao.pedido << " in the database\n";
        return 1;
    }
    TContextoDevolucaoMercadoria contexto;
    contexto.Tipo = devolucao.tipo;
    contexto.Abrangencia = adIntegral;
    contexto.PedidoDevolvido = devolucao.pedido;
    contexto.Empresa = pedido->value(0).toDouble();
    contexto.Cliente = pedido->value(1).toDouble();
    contexto.NotaSaida = pedido->value(2).toDouble();
    contexto.ValorDevolucao = pedido->value(3).toDouble();
    // Every item comes back: the return's discount is the whole sale.
    contexto.TotalDesconto = contexto.TotalDesconto2 = contexto.TotalGeral = contexto.ValorDevolucao;
    contexto.Fornecedor = pedido->value(4).toDouble();
    db::execute(*connection, QStringLiteral("DELETE FROM NORIX_VEN.TEMP_ITEM_PEDIDO"));
    // Every item comes back whole, with its boxes and its billing (its own unit, quantity and
    // price where the order gave none), so a re-invoicing order starts from what was sold.
    db::execute(*connection, QStringLiteral(R"(
INSERT INTO NORIX_VEN.TEMP_ITEM_PEDIDO (SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_CAIXAS, DESCONTO, TIPO_UNIDADE_MEDIDA,
       VALOR_UNITARIO, VALOR_UNITARIO_TABELA, UNIDADE_MEDIDA_FATURAMENTO, QUANTIDADE_FATURAMENTO,
       VALOR_UNITARIO_FATURAMENTO)
SELECT I.SEQUENCIAL_PRODUTO, I.QUANTIDADE,
       (SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO),
       0, I.TIPO_UNIDADE_MEDIDA, I.VALOR_UNITARIO, I.VALOR_UNITARIO_TABELA,
       NVL(I.UNIDADE_MEDIDA_FATURAMENTO, DECODE(I.TIPO_UNIDADE_MEDIDA, 'P', 'KG', 'UN')),
       NVL(I.QUANTIDADE_FATURAMENTO, I.QUANTIDADE), NVL(I.VALOR_UNITARIO_FATURAMENTO, I.VALOR_UNITARIO)
  FROM NORIX_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = :PEDIDO)"),
                    {devolucao.pedido});

    db::TDatabase database;
    database.SetDatabaseName(QStringLiteral("Data_Base"));
    database.SetHandle(connection);
    ui::Application->CreateForm(F_PesquisaGlobal2);

    const bool takePicture = !options.screenshot.isEmpty();
    WindowPicture picture(options.screenshot);
    if (takePicture)
        qApp->installEventFilter(&picture);
    int result = 0;
    try {
        // The goods return is one transaction, its work table above included: the windows the
        // assistant opens save inside it, so a save they refuse undoes only its own part.
        db::Transaction devolucao(database);
        const bool finalizado = ExecutaAssistenteDevolucao(contexto);
        // The goods return keeps its work when the assistant finished, and undoes it otherwise.
        // A commit that finds the work already gone raises: no "finished" is reported then.
        if (finalizado)
            devolucao.Commit();
        else
            devolucao.Rollback();
        out << (finalizado ? "finished" : "cancelled") << ": return " << contexto.IdDevolucaoPedido << "\n";
    } catch (const std::exception& e) {
        err << "norix-host: " << QString::fromUtf8(e.what()) << "\n";
        result = 1;
    }
    qApp->removeEventFilter(&picture);
    core::FreeAndNil(F_PesquisaGlobal2);
    if (takePicture && !picture.report(out, err))
        return 1;
    return result;
}

} // namespace host
