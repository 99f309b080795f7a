#pragma once
// The JSON bodies of the boleto-registration service, built from rows: the field maps (dataset
// column -> JSON key and type, in the order the service's objects carry them), the boleto array
// and the print request. Bodies are UTF-8 JSON from a real encoder: keys in map order, strings
// escaped as JSON requires, money as "1.234,50" whatever the workstation's separators.
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>

namespace db { class TDataSet; }

namespace boletos {

enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : FNomeColunaDataSet(ANomeColunaDataSet), FNomeColunaAPI(ANomeColunaAPI), FTipoDoCampoJSON(ATipoDoCampoJSon)
    {
    }
    QString FNomeColunaDataSet;   // empty: no column feeds the key
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};
using MapaJSON = std::vector<TDeDadosParaJSON>;

// The 58 keys of a boleto, and the one of a print request.
const MapaJSON& MapaBoletos();
const MapaJSON& MapaImpressao();

// One object per row of `titulos`, in row order: the map's keys, then the observation's sentences
// as "TituloMensagem01" to "TituloMensagem08". `observacao` gives the boleto observation of the
// current row (variables still in it).
QByteArray MontarJSONBoletos(db::TDataSet& titulos, const MapaJSON& mapa, const std::function<QString()>& observacao);
// The object of the current row alone; `textos` stands for columns whose text changed since the
// row was read (the nosso número just given).
QByteArray MontarJSONBoleto(const db::TDataSet& titulos, const MapaJSON& mapa, const QString& observacao,
                            const QHash<QString, QString>& textos = {});
// The print request of the ids: the map's keys from the current row, then "Boletos".
QByteArray MontarJSONImpressao(db::TDataSet* dados, const MapaJSON& mapa, const QStringList& ids);

// The observation's variables replaced for a title (the three read from the database keep the
// text as it was when their query fails).
QString SubstituiVariaveisObservacao(const QString& observacao, double titulo, double descontoAbatimento, double valorMulta,
                                     double diasProtesto);
// Each character as its closest US-ASCII one ("ação" -> "acao"); "?" where there is none.
QString RemoveAcento(const QString& texto);

} // namespace boletos
