import { fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { describe, expect, it, vi } from 'vitest';
import * as bridge from '../test/fakeBridge';
import { button, click, field, type } from '../test/dom';
import type { AWGConfig, AWGFileDescription } from '../lib/bridge';
import { reactive } from '../test/reactive.svelte';
import AwgForm from './AwgForm.svelte';

vi.mock('../lib/bridge', () => import('../test/fakeBridge'));

function openForm(awgConfig: AWGConfig = reactive({ name: '', filePath: '' }), isProcessing = false) {
  const routerConfig = reactive({ url: 'http://192.168.1.1', login: 'admin', password: 'secret' });
  const onsubmit = vi.fn();
  const view = render(AwgForm, { routerConfig, awgConfig, isProcessing, onsubmit, onback: vi.fn() });
  return { awgConfig, routerConfig, onsubmit, view };
}

async function chooseFile(path: string) {
  bridge.OpenFileDialog.mockResolvedValueOnce(path);
  await click(/Выбрать (другой )?файл/);
  await vi.waitFor(() => expect(bridge.OpenFileDialog).toHaveBeenCalled());
  await Promise.resolve();
}

const nameField = () => field('Имя соединения');

describe('AwgForm', () => {
  it('fills the name from each chosen file until the user types one', async () => {
    const { awgConfig } = openForm();

    await chooseFile('C:\\Users\\me\\Downloads\\x.config.conf');
    expect(awgConfig.filePath).toBe('C:\\Users\\me\\Downloads\\x.config.conf');
    expect(nameField().value).toBe('xig.conf');
    expect(screen.getByText('C:\\Users\\me\\Downloads\\x.config.conf')).toBeTruthy();

    await chooseFile('/home/me/office.conf');
    expect(nameField().value).toBe('office');

    await type('Имя соединения', '');
    await chooseFile('/home/me/third.conf');
    expect(awgConfig.name).toBe('');
    expect(awgConfig.filePath).toBe('/home/me/third.conf');
  });

  it('forgets the typed-name mark when the screen is shown anew', async () => {
    const awgConfig = reactive({ name: '', filePath: '' });
    const first = openForm(awgConfig);
    await type('Имя соединения', 'mine');
    first.view.unmount();

    openForm(awgConfig);
    expect(nameField().value).toBe('mine');
    await chooseFile('/home/me/next.conf');
    expect(awgConfig.name).toBe('next');
  });

  it('a cancelled or failed dialog changes nothing', async () => {
    const { awgConfig } = openForm(reactive({ name: 'kept', filePath: '/a.conf' }));
    await chooseFile('');
    bridge.OpenFileDialog.mockRejectedValueOnce(new Error('no dialog'));
    await click('Выбрать другой файл');
    await Promise.resolve();
    expect(awgConfig).toEqual({ name: 'kept', filePath: '/a.conf' });
  });

  it('frames the file group in red instead of submitting without a file, until a file is chosen', async () => {
    const { onsubmit } = openForm();
    const group = () => screen.getByRole('group');

    await click('Создать');
    expect(onsubmit).not.toHaveBeenCalled();
    expect(group().classList.contains('file-group--invalid')).toBe(true);

    await chooseFile('/home/me/vpn.conf');
    expect(group().classList.contains('file-group--invalid')).toBe(false);
  });

  it('submits with Enter in the name field, and an empty name is allowed', async () => {
    const { onsubmit } = openForm(reactive({ name: '', filePath: '/home/me/vpn.conf' }));
    const form = nameField().form!;
    await fireEvent.submit(form);
    expect(onsubmit).toHaveBeenCalledTimes(1);
  });

  it('does nothing visible when a router field was emptied', async () => {
    const { onsubmit, routerConfig } = openForm(reactive({ name: '', filePath: '/home/me/vpn.conf' }));
    routerConfig.password = '  ';
    await click('Создать');
    expect(onsubmit).not.toHaveBeenCalled();
    expect(screen.getByRole('group').classList.contains('file-group--invalid')).toBe(false);
  });

  it('says what the picked file holds, for the file picked last', async () => {
    openForm();
    await chooseFile('/home/me/first.conf');
    expect((await screen.findByRole('status')).textContent).toContain('AWG 1.0');
    expect(bridge.DescribeAWGFile).toHaveBeenLastCalledWith('/home/me/first.conf');

    const late = bridge.pending<AWGFileDescription>();
    bridge.DescribeAWGFile.mockReturnValueOnce(late.promise).mockResolvedValueOnce({
      generation: '2.0',
      fields: ['S3', 'S4', 'I1', 'I2', 'I3', 'I4', 'I5'],
      warnings: ['I1: tag "<c>" at position 1 is refused by some firmware; it is sent as the file gives it'],
      error: null,
    });
    await chooseFile('/home/me/slow.conf');
    expect(screen.queryByRole('status')).toBeNull();
    await chooseFile('/home/me/second.conf');
    const status = await screen.findByRole('status');
    expect(status.textContent).toContain('AWG 2.0: S3, S4, I1–I5');
    expect(status.textContent).toContain('I1: tag "<c>" at position 1 is refused by some firmware');
    late.resolve(bridge.AWG_1_FILE);
    // Every microtask the late answer sets off has run by the next task.
    await new Promise((next) => setTimeout(next));
    await tick();
    expect(screen.getByRole('status').textContent).toContain('AWG 2.0');
  });

  it('shows the refusal of a file before anything is created, and nothing when the program cannot say', async () => {
    bridge.DescribeAWGFile.mockResolvedValueOnce({ generation: null, fields: [], warnings: [], error: 'S3: not a number: "x"' });
    openForm();
    await chooseFile('/home/me/bad.conf');
    expect((await screen.findByRole('alert')).textContent).toContain('ошибка чтения conf файла: S3: not a number: "x"');

    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    bridge.DescribeAWGFile.mockRejectedValueOnce(new bridge.BridgeError('unknown method App.DescribeAWGFile'));
    await chooseFile('/home/me/other.conf');
    await vi.waitFor(() => expect(logged).toHaveBeenCalled());
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByRole('status')).toBeNull();
    logged.mockRestore();
  });

  it('describes the file again when the screen is shown with one picked', async () => {
    openForm(reactive({ name: 'office', filePath: '/home/me/office.conf' }));
    expect((await screen.findByRole('status')).textContent).toContain('AWG 1.0');
    expect(bridge.DescribeAWGFile).toHaveBeenCalledWith('/home/me/office.conf');
  });

  it('shows "Создание..." and refuses to submit while an operation runs', () => {
    openForm(reactive({ name: '', filePath: '/x.conf' }), true);
    expect(button('Создание...').disabled).toBe(true);
  });
});
