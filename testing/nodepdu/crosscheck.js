'use strict';
// Independent reading and writing of SMS PDUs for the modem codec's tests.
// Input on stdin (JSON): { "submits": ["<SMS-SUBMIT hex>", ...],
//                          "delivers": [{ "number": "...", "text": "..." }, ...] }
// Output on stdout (JSON): { "submits": [{ text, number, dcs, parts: [{ ref, total, seq }] }],
//                            "delivers": [["<SMS-DELIVER hex>", ...], ...] }
const { parse, Deliver } = require('node-pdu');

function headerOf(part) {
  const h = part.header;
  if (!h) return null;
  return { ref: h.getPointer(), total: h.getSegments(), seq: h.getCurrent() };
}

let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', () => {
  const request = JSON.parse(input);
  const result = { submits: [], delivers: [] };
  for (const hex of request.submits || []) {
    try {
      const pdu = parse(hex);
      result.submits.push({
        text: pdu.data.getText(),
        number: pdu.address.phone,
        dcs: pdu.dataCodingScheme.getValue(),
        parts: pdu.data.parts.map(headerOf),
      });
    } catch (e) {
      result.submits.push({ error: String(e) });
    }
  }
  for (const d of request.delivers || []) {
    result.delivers.push(new Deliver(d.number, d.text).getPartStrings());
  }
  process.stdout.write(JSON.stringify(result));
});
