// The tool's default work for titles of bank 341 written plainly in JavaScript: JSON lines of
// titles in, each title's barcode and typed line out as a JSON line. bench_boletos runs it beside
// norix-boleto on the same file and holds the two answers to the same bytes.
//   node bench/boleto_peer.mjs < titulos.jsonl
import { createInterface } from 'node:readline';

const DIA = 86400000;
const BASE_FATOR = Date.UTC(1997, 9, 7);

function zeros(texto, largura) {
  const t = String(texto ?? '').trim();
  if (t.length > largura) throw new Error(`"${t}" tem mais de ${largura} caracteres`);
  return t.padStart(largura, '0');
}

function modulo10(digitos) {
  let soma = 0;
  let peso = 2;
  for (let i = digitos.length - 1; i >= 0; --i) {
    const p = (digitos.charCodeAt(i) - 48) * peso;
    soma += p > 9 ? p - 9 : p;
    peso = 3 - peso;
  }
  return (10 - (soma % 10)) % 10;
}

function modulo11(digitos) {
  let soma = 0;
  let peso = 2;
  for (let i = digitos.length - 1; i >= 0; --i) {
    soma += (digitos.charCodeAt(i) - 48) * peso;
    peso = peso === 9 ? 2 : peso + 1;
  }
  const resto = soma % 11;
  return resto <= 1 || resto === 10 ? 1 : 11 - resto;
}

// Days since 07/10/1997, restarting at 1000 on 22/02/2025 and every 9,000 days after.
function fator(data) {
  const [a, m, d] = data.split('-').map(Number);
  const dias = Math.round((Date.UTC(a, m - 1, d) - BASE_FATOR) / DIA);
  return String(dias < 10000 ? dias : ((dias - 10000) % 9000) + 1000).padStart(4, '0');
}

function centavos(valor) {
  const [reais, casas = ''] = valor.split('.');
  return zeros(reais + (casas + '00').slice(0, 2), 10);
}

function codigos(t) {
  const conta = t.Cedente.ContaBancaria;
  const agenciaConta = zeros(conta.CodigoAgencia, 4) + zeros(conta.NumeroConta, 5);
  const nosso = zeros(t.NossoNumero, 8);
  const carteira = zeros(t.Carteira, 3);
  const livre = carteira + nosso + modulo10(agenciaConta + carteira + nosso) + agenciaConta + modulo10(agenciaConta) + '000';
  const semDigito = '3419' + fator(t.DataVencimento) + centavos(t.ValorDocumento) + livre;
  const codigo = semDigito.slice(0, 4) + modulo11(semDigito) + semDigito.slice(4);
  const campo = (texto) => texto + modulo10(texto);
  const c1 = campo(codigo.slice(0, 4) + livre.slice(0, 5));
  const c2 = campo(livre.slice(5, 15));
  const c3 = campo(livre.slice(15, 25));
  const linha = `${c1.slice(0, 5)}.${c1.slice(5)} ${c2.slice(0, 5)}.${c2.slice(5)} ${c3.slice(0, 5)}.${c3.slice(5)} ${codigo[4]} ${codigo.slice(5, 19)}`;
  return { codigo, linha };
}

const saida = [];
let tamanho = 0;
let numero = 0;
const escreve = (texto) => {
  saida.push(texto);
  tamanho += texto.length;
  if (tamanho >= 65536) {
    process.stdout.write(saida.join(''));
    saida.length = 0;
    tamanho = 0;
  }
};

for await (const texto of createInterface({ input: process.stdin, crlfDelay: Infinity })) {
  ++numero;
  if (texto.trim() === '') continue;
  try {
    const t = JSON.parse(texto);
    const { codigo, linha } = codigos(t);
    escreve(JSON.stringify({ Codigo: codigo, LinhaDigitavel: linha, NossoNumero: t.NossoNumero, linha: numero }) + '\n');
  } catch (e) {
    escreve(JSON.stringify({ erro: e.message, linha: numero }) + '\n');
  }
}
process.stdout.write(saida.join(''));
