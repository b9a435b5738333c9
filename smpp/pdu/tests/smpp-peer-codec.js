// Answers codec cases with the npm `smpp` package, an independent SMPP 3.4
// implementation. One JSON case per input line, one JSON answer per line:
//   {"op":"decode","hex":"..."}                   -> the package's fields
//   {"op":"encode","command":"...","fields":{..}} -> {"hex":"..."}
// Buffers travel as {"hex":"..."}; decoding skips the package's text filters
// so short_message and message_payload come back as their octets.
'use strict';

const path = require('path');
const readline = require('readline');

const smppDir = path.resolve(process.argv[2]);
const { PDU } = require(path.join(smppDir, 'lib', 'pdu.js'));

function toJson(value) {
  if (Buffer.isBuffer(value)) return { hex: value.toString('hex').toUpperCase() };
  if (Array.isArray(value)) return value.map(toJson);
  if (value && typeof value === 'object') {
    const out = {};
    for (const k of Object.keys(value)) out[k] = toJson(value[k]);
    return out;
  }
  return value;
}

function fromJson(value) {
  if (value && typeof value === 'object' && typeof value.hex === 'string')
    return Buffer.from(value.hex, 'hex');
  if (value && typeof value === 'object') {
    const out = {};
    for (const k of Object.keys(value)) out[k] = fromJson(value[k]);
    return out;
  }
  return value;
}

function answer(req) {
  if (req.op === 'decode') {
    const filter = PDU.prototype._filter;
    PDU.prototype._filter = function () {};
    try {
      const pdu = new PDU(Buffer.from(req.hex, 'hex'));
      const fields = {};
      for (const k of Object.keys(pdu)) fields[k] = toJson(pdu[k]);
      return { ok: true, fields };
    } finally {
      PDU.prototype._filter = filter;
    }
  }
  if (req.op === 'encode') {
    const pdu = new PDU(req.command, fromJson(req.fields || {}));
    return { ok: true, hex: pdu.toBuffer().toString('hex').toUpperCase() };
  }
  return { ok: false, error: 'unknown op' };
}

const rl = readline.createInterface({ input: process.stdin });
rl.on('line', (line) => {
  if (!line.trim()) return;
  let out;
  try {
    out = answer(JSON.parse(line));
  } catch (e) {
    out = { ok: false, error: String(e && e.message) };
  }
  process.stdout.write(JSON.stringify(out) + '\n');
});
