// main module: backup file export and import (every "klvr:" localStorage entry, as stored).
const BACKUP_FILE = 'kelvara-backup.json';

function backupRecord() {
  const data = {};
  for (let i = 0; i < localStorage.length; i++) {
    const k = localStorage.key(i);
    if (k && k.startsWith(STORE_PREFIX)) data[k] = localStorage.getItem(k);
  }
  return { app: 'kelvara', version: 1, data };
}

function exportBackup() {
  try {
    const blob = new Blob([JSON.stringify(backupRecord())], { type: 'application/json' });
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = BACKUP_FILE;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
    toast(L('اتعملت النسخة الاحتياطية', 'Backup created'));
  } catch (e) {
    toast(L('تعذّر عمل النسخة الاحتياطية', 'The backup could not be created'));
  }
}

// Restores a backup text; answers false (and writes nothing) when the file is not a Kelvara backup.
function restoreBackup(text) {
  let rec;
  try {
    rec = JSON.parse(text);
  } catch (e) {
    return false;
  }
  if (!rec || rec.app !== 'kelvara' || !rec.data || typeof rec.data !== 'object' || Array.isArray(rec.data)) return false;
  const entries = Object.entries(rec.data);
  // Every value must be stored text; a file with anything else is rejected before any write.
  if (entries.some(([, v]) => typeof v !== 'string')) return false;
  for (const [k, v] of entries) localStorage.setItem(k, v);
  return true;
}

async function importBackup(file) {
  if (!file) return;
  let ok = false;
  try {
    ok = restoreBackup(await file.text());
  } catch (e) {
    ok = false;
  }
  if (!ok) {
    toast(L('الملف غير صالح', 'Invalid file'));
    return;
  }
  toast(L('اتاستعادت النسخة — حدّث الصفحة', 'Backup restored — the page will reload'));
  setTimeout(() => location.reload(), 900);
}

document.addEventListener('click', (ev) => {
  if (ev.target.closest('#backup-export')) exportBackup();
  else if (ev.target.closest('#backup-import-btn')) {
    const input = document.getElementById('backup-import');
    if (input) input.click();
  }
});
document.addEventListener('change', (ev) => {
  if (ev.target && ev.target.id === 'backup-import') {
    importBackup(ev.target.files && ev.target.files[0]);
    ev.target.value = '';
  }
});
